#pragma once
// The frequencies at which the response is evaluated.
#include <vector>

namespace standins::evalresp {

enum class spacing { linear, logarithmic };

// n frequencies from fmin to fmax (both included), in equal steps of f or,
// for logarithmic spacing (fmin > 0), of log f. n = 1 gives fmin alone.
std::vector<double> frequency_grid(double fmin, double fmax, long n, spacing how);

}  // namespace standins::evalresp
