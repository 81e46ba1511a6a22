#pragma once
// The options of instcor's command line, read and checked for consistency
// before any trace is touched.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "instcor/correction_request.h"

namespace instcor {

// A unit the command line deconvolves to, by the name --unit takes.
class response_lookup;

struct unit_option {
  const char* name;
  output_unit unit;
};

struct command_line {
  std::vector<std::string> traces;
  std::optional<std::string> output;        // -o
  std::optional<std::string> suffix;        // -s
  std::optional<std::string> outdir;        // -d
  std::optional<std::string> resp;          // -r
  std::optional<std::string> keep_scratch;  // -k
  std::optional<std::string> plot;          // --plot: the directory of the figures
  unit_option unit{"nm/s", output_unit::nm_per_s};
  bool convolve = false;
  std::optional<std::string> band;  // four frequencies in Hz, as typed
  std::array<float, 4> band_edges{};  // the same, read
  int jobs = 0;                     // 0: one per processor
  std::optional<long long> memory;  // --memory, bytes; default half the memory available
  bool padded = false;
  bool verbose = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
  // --evalresp: the response through the outside programs evalresp and awk
  // rather than evaluated in the process.
  bool evalresp = false;
  // Where each trace's response is found, read once for the run before the
  // traces are corrected (command_line_run).
  std::shared_ptr<const response_lookup> responses;
  // What the options ask of every trace's correction: direction, unit,
  // band, output length. Each trace's request starts from it.
  correction_request correction;
};

struct parsed_command_line {
  command_line options;
  std::string error;  // empty when the command line is usable
};

parsed_command_line parse_command_line(const std::vector<std::string>& args);

std::string usage_text();

}  // namespace instcor
