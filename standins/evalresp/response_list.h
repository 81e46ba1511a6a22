#pragma once
// A response given as a list of frequency, amplitude and phase: exactly the
// listed values at the listed frequencies, a smooth curve between them, and
// nothing outside them.
#include <complex>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "standins/evalresp/response_model.h"

namespace standins::evalresp {

// What makes a list unusable, and the entry (counted from 0) where it is.
struct list_fault {
  std::size_t entry = 0;
  std::string what;
};

// None for a list of at least one entry whose frequencies are above 0 and
// increasing and whose amplitudes are above 0.
std::optional<list_fault> find_list_fault(const response_list& list);

// Between two listed frequencies the amplitude follows a monotone piecewise
// cubic Hermite curve (Fritsch-Carlson) in log amplitude over log
// frequency, and the phase, unwrapped, one over log frequency: a curve that
// passes through every listed value and rises or falls only where the list
// does. The list must be free of faults.
class list_interpolant {
 public:
  explicit list_interpolant(const response_list& list);

  bool covers(double f) const;
  // The response at f; 0 outside the listed range.
  std::complex<double> at(double f) const;

 private:
  response_list list_;
  std::vector<double> log_f_, log_amplitude_, phase_;
  std::vector<double> amplitude_slope_, phase_slope_;
};

}  // namespace standins::evalresp
