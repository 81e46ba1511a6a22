#include "standins/evalresp/response_list.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace standins::evalresp {

std::optional<list_fault> find_list_fault(const response_list& list) {
  if (list.frequencies.empty()) return list_fault{0, "the list has no entries"};
  for (std::size_t k = 0; k < list.frequencies.size(); ++k) {
    if (!(list.frequencies[k] > 0.0)) return list_fault{k, "a frequency must be above 0 Hz"};
    if (k > 0 && !(list.frequencies[k] > list.frequencies[k - 1]))
      return list_fault{k, "the frequencies must increase from entry to entry"};
    if (!(list.amplitudes[k] > 0.0)) return list_fault{k, "an amplitude must be above 0"};
  }
  return std::nullopt;
}

namespace {

// The phases in degrees with whole turns added or taken so that no step
// from one entry to the next exceeds half a turn.
std::vector<double> unwrapped(const std::vector<double>& phases) {
  std::vector<double> out = phases;
  for (std::size_t k = 1; k < out.size(); ++k)
    out[k] = out[k - 1] + std::remainder(phases[k] - out[k - 1], 360.0);
  return out;
}

// Slopes at the points for a monotone cubic Hermite curve: at an inner point
// the weighted harmonic mean of the two neighbouring secants, 0 where they
// differ in sign (a local extreme stays one); at an end the end secant.
std::vector<double> monotone_slopes(const std::vector<double>& x, const std::vector<double>& y) {
  const std::size_t n = x.size();
  std::vector<double> slope(n, 0.0);
  if (n < 2) return slope;
  std::vector<double> h(n - 1), secant(n - 1);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    h[k] = x[k + 1] - x[k];
    secant[k] = (y[k + 1] - y[k]) / h[k];
  }
  slope.front() = secant.front();
  slope.back() = secant.back();
  for (std::size_t k = 1; k + 1 < n; ++k) {
    if (secant[k - 1] * secant[k] <= 0.0) continue;
    const double w1 = 2.0 * h[k] + h[k - 1], w2 = h[k] + 2.0 * h[k - 1];
    slope[k] = (w1 + w2) / (w1 / secant[k - 1] + w2 / secant[k]);
  }
  return slope;
}

double hermite(double x0, double x1, double y0, double y1, double d0, double d1, double x) {
  const double h = x1 - x0, t = (x - x0) / h;
  const double u = 1.0 - t;
  return (1.0 + 2.0 * t) * u * u * y0 + t * u * u * h * d0 + t * t * (3.0 - 2.0 * t) * y1 -
         t * t * u * h * d1;
}

}  // namespace

list_interpolant::list_interpolant(const response_list& list) : list_(list) {
  for (std::size_t k = 0; k < list.frequencies.size(); ++k) {
    log_f_.push_back(std::log(list.frequencies[k]));
    log_amplitude_.push_back(std::log(list.amplitudes[k]));
  }
  phase_ = unwrapped(list.phases);
  amplitude_slope_ = monotone_slopes(log_f_, log_amplitude_);
  phase_slope_ = monotone_slopes(log_f_, phase_);
}

bool list_interpolant::covers(double f) const {
  return f >= list_.frequencies.front() && f <= list_.frequencies.back();
}

std::complex<double> list_interpolant::at(double f) const {
  if (!covers(f)) return 0.0;
  const std::vector<double>& listed = list_.frequencies;
  const std::size_t above = static_cast<std::size_t>(
      std::upper_bound(listed.begin(), listed.end(), f) - listed.begin());
  const std::size_t k = above - 1;  // listed[k] <= f
  double amplitude = list_.amplitudes[k], degrees = list_.phases[k];
  if (f != listed[k]) {
    const double x = std::log(f);
    amplitude = std::exp(hermite(log_f_[k], log_f_[above], log_amplitude_[k], log_amplitude_[above],
                                 amplitude_slope_[k], amplitude_slope_[above], x));
    degrees = hermite(log_f_[k], log_f_[above], phase_[k], phase_[above], phase_slope_[k],
                      phase_slope_[above], x);
  }
  return std::polar(amplitude, degrees * std::numbers::pi / 180.0);
}

}  // namespace standins::evalresp
