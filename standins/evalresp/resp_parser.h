#pragma once
// Reading RESP text: the channel epochs of a file, each with its stages.
#include <complex>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace standins::evalresp {

// A time as RESP files write it: year, day of year, seconds into the day.
struct epoch_time {
  int year = 0;
  int day = 0;
  double seconds = 0.0;
  auto operator<=>(const epoch_time&) const = default;
};

// B053. type: 'A' Laplace in rad/s, 'B' Laplace in Hz, 'D' digital.
struct pole_zero_filter {
  char type = 'A';
  double a0 = 1.0;
  std::vector<std::complex<double>> zeros;
  std::vector<std::complex<double>> poles;
};

// B054: a pure gain without coefficients, an FIR with numerators only, a
// ratio of polynomials in exp(-i 2 pi f / fs) with both.
struct coefficient_filter {
  char type = 'D';
  std::vector<double> numerators;
  std::vector<double> denominators;
};

// B061, its taps already expanded to the full list. symmetry: 'A', 'B', 'C'.
struct fir_filter {
  char symmetry = 'A';
  std::vector<double> taps;
};

struct stage_filter {
  int blockette = 0;
  std::string input_units;  // the first word of the units field, as written
  std::variant<pole_zero_filter, coefficient_filter, fir_filter> form;
};

// B057.
struct decimation {
  double input_rate = 0.0;
  int factor = 1;
  double correction = 0.0;
};

struct stage {
  int number = 0;
  std::vector<stage_filter> filters;
  std::optional<decimation> sampling;
  std::optional<double> gain;            // B058 F04
  std::optional<double> gain_frequency;  // B058 F05
  std::vector<int> unsupported;          // blockettes read but not evaluated: 55, 62
};

struct channel_epoch {
  std::string network;
  std::string station;
  std::string location;  // empty for a blank or "??" location
  std::string channel;
  epoch_time start;
  std::optional<epoch_time> end;  // none: no ending time
  std::map<int, stage> stages;    // by stage sequence number; stage 0 holds the sensitivity
};

// A file that cannot be read as RESP text; line counts from 1.
struct resp_error : std::runtime_error {
  resp_error(int line, const std::string& message);
  int line;
};

std::vector<channel_epoch> parse_resp(std::string_view text);

// "YYYY,DDD,HH:MM:SS.FFFF" with trailing parts possibly missing; throws
// std::invalid_argument when the text is not such a time.
epoch_time parse_epoch_time(std::string_view text);

}  // namespace standins::evalresp
