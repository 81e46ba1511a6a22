#pragma once
// The frequencies at which the response is evaluated.
#include <optional>
#include <string_view>
#include <vector>

namespace standins::evalresp {

enum class spacing { linear, logarithmic };

// n frequencies from fmin to fmax (both included), in equal steps of f or,
// for logarithmic spacing (fmin > 0), of log f. n = 1 gives fmin alone.
// A frequency as the command line's FMIN and FMAX are read: a finite
// decimal number with an optional sign; none for anything else.
std::optional<double> frequency_from_text(std::string_view text);

std::vector<double> frequency_grid(double fmin, double fmax, long n, spacing how);

// Frequency k of the linear grid of frequency_grid(fmin, fmax, n, linear).
double linear_grid_frequency(double fmin, double fmax, long n, long k);

}  // namespace standins::evalresp
