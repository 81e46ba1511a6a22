#pragma once
// The response of a channel as the evaluator holds it, whichever file form it
// was read from: the channel epochs, each with its numbered stages.
#include <complex>
#include <map>
#include <optional>
#include <string>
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

// Poles and zeros. type: 'A' Laplace in rad/s, 'B' Laplace in Hz, 'D' digital.
struct pole_zero_filter {
  char type = 'A';
  double a0 = 1.0;
  std::vector<std::complex<double>> zeros;
  std::vector<std::complex<double>> poles;
};

// Coefficients: a pure gain without any, an FIR with numerators only, a
// ratio of polynomials in exp(-i 2 pi f / fs) with both.
struct coefficient_filter {
  char type = 'D';
  std::vector<double> numerators;
  std::vector<double> denominators;
};

// An FIR filter, its taps already expanded to the full list. symmetry: 'A'
// every tap listed, 'B' odd length, 'C' even length.
struct fir_filter {
  char symmetry = 'A';
  std::vector<double> taps;
};

// A response given at listed frequencies (Hz, increasing), as amplitude and
// phase in degrees.
struct response_list {
  std::vector<double> frequencies;
  std::vector<double> amplitudes;
  std::vector<double> phases;
};

struct stage_filter {
  int blockette = 0;        // the RESP blockette this filter is, or corresponds to
  std::string input_units;  // the first word of the units, as written
  std::variant<pole_zero_filter, coefficient_filter, fir_filter, response_list> form;
};

struct decimation {
  double input_rate = 0.0;
  int factor = 1;
  double correction = 0.0;
};

struct stage {
  int number = 0;
  std::vector<stage_filter> filters;
  std::optional<decimation> sampling;
  std::optional<double> gain;
  std::optional<double> gain_frequency;
  std::vector<int> unsupported;  // RESP blockettes read but not evaluated: 62
};

// Where a channel's sensor stands and how it points, as StationXML gives
// it: degrees north and east, metres above sea level and below the surface,
// degrees clockwise from north, degrees down from the horizontal.
struct channel_place {
  std::optional<double> latitude;
  std::optional<double> longitude;
  std::optional<double> elevation;
  std::optional<double> depth;
  std::optional<double> azimuth;
  std::optional<double> dip;
};

struct channel_epoch {
  std::string network;
  std::string station;
  std::string location;  // empty for a blank or "??" location
  std::string channel;
  epoch_time start;
  std::optional<epoch_time> end;  // none: no ending time
  std::map<int, stage> stages;    // by stage sequence number; stage 0 holds the sensitivity
  channel_place place;            // StationXML only; a RESP file holds none of it
};

// The full tap list of an FIR from the listed taps: symmetry 'B' mirrors
// all but the last listed (the centre), 'C' mirrors them all.
std::vector<double> expand_taps(char symmetry, const std::vector<double>& listed);

}  // namespace standins::evalresp
