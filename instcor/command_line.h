#pragma once
// The options of instcor's command line, read and checked for consistency
// before any trace is touched.
#include <optional>
#include <string>
#include <vector>

namespace instcor {

// A unit the command line deconvolves to: the dialogue's unit answer, and
// whether the velocity is differentiated once more.
struct output_unit {
  const char* name;  // as given to --unit
  int unit_answer;   // 1 nm/s, 2 nm, 3 m/s, 4 m
  bool acceleration;
};

struct command_line {
  std::vector<std::string> traces;
  std::optional<std::string> output;        // -o
  std::optional<std::string> suffix;        // -s
  std::optional<std::string> outdir;        // -d
  std::optional<std::string> resp;          // -r
  std::optional<std::string> keep_scratch;  // -k
  std::optional<std::string> plot;          // --plot: the directory of the figures
  output_unit unit{"nm/s", 1, false};
  bool convolve = false;
  std::optional<std::string> band;  // four frequencies in Hz, as typed
  int jobs = 0;                     // 0: one per processor
  bool padded = false;
  bool verbose = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
};

struct parsed_command_line {
  command_line options;
  std::string error;  // empty when the command line is usable
};

parsed_command_line parse_command_line(const std::vector<std::string>& args);

std::string usage_text();

}  // namespace instcor
