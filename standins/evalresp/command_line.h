#pragma once
// The command line: STA CHA YEAR JDAY FMIN FMAX NFREQ, then the options
// -u dis|vel|acc, -s lin|log, -r cs|ap, -f FILE, -x (the file is
// StationXML), -n NET, -l LOC, -t HH:MM:SS and --max-size BYTES in any
// order; after "--" every word is an argument.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "standins/evalresp/frequency_grid.h"
#include "standins/evalresp/unit_conversion.h"

namespace standins::evalresp {

enum class output_form { complex_spectrum, amplitude_phase };

struct request {
  std::string station;
  std::string channel;
  int year = 0;
  int jday = 0;
  double fmin = 0.0;
  double fmax = 0.0;
  long nfreq = 0;
  ground_motion units = ground_motion::velocity;
  spacing grid = spacing::linear;
  output_form output = output_form::complex_spectrum;
  std::optional<std::string> file;  // none: the RESP.* files of the working directory
  bool stationxml = false;          // read the file as StationXML whatever it begins with
  std::optional<std::string> network;   // none: any network
  std::optional<std::string> location;  // none: any location
  std::optional<double> seconds;        // the time of day (s); none: 00:00:00
  std::uintmax_t max_bytes = 256ull << 20;  // the largest response file read
};

// A command line that cannot be run; what() says what is wrong with it.
struct usage_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The arguments without the program name.
request parse_command_line(const std::vector<std::string>& args);

extern const char* const usage_text;

}  // namespace standins::evalresp
