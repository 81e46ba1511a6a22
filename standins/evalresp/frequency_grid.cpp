/*
 * Reads a frequency from text and lays out linear or logarithmic grids whose two ends are exactly
 * the values given.
 */
#include "standins/evalresp/frequency_grid.h"

#include <charconv>
#include <cmath>

namespace standins::evalresp {

std::optional<double> frequency_from_text(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  // from_chars also reads "inf" and "nan", hence the test for a finite value.
  if (text.empty() || ec != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Testing k == 0 first also covers n = 1, where n - 1 would be a zero divisor. From 0 to 10 with n
// = 5, k = 1 gives 10 * (1 / 4) = 2.5.
double linear_grid_frequency(double fmin, double fmax, long n, long k) {
  if (k == 0) return fmin;
  if (k == n - 1) return fmax;
  return fmin + (fmax - fmin) * (static_cast<double>(k) / static_cast<double>(n - 1));
}

std::vector<double> frequency_grid(double fmin, double fmax, long n, spacing how) {
  std::vector<double> f(static_cast<std::size_t>(n));
  if (n == 1) {
    f[0] = fmin;
    return f;
  }
  if (how == spacing::linear) {
    for (long k = 0; k < n; ++k) f[k] = linear_grid_frequency(fmin, fmax, n, k);
  } else {
    const double last = static_cast<double>(n - 1);
    const double log_min = std::log(fmin);
    const double log_span = std::log(fmax) - log_min;
    for (long k = 0; k < n; ++k) f[k] = std::exp(log_min + log_span * (static_cast<double>(k) / last));
  }
  // exp(log(x)) need not return x exactly, so the ends are put back.
  f.front() = fmin;
  f.back() = fmax;
  return f;
}

}  // namespace standins::evalresp
