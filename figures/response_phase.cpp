#include "figures/response_phase.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace figures {

std::vector<float> unwrapped_phase_degrees(std::span<const std::complex<float>> response) {
  std::vector<float> phase;
  phase.reserve(response.size());
  double previous = 0;
  bool started = false;
  for (const std::complex<float>& r : response) {
    double degrees = std::atan2(static_cast<double>(r.imag()), static_cast<double>(r.real())) *
                     180 / std::numbers::pi;
    // A zero or a value that is not a number has no phase to follow.
    if (std::abs(r) == 0.0f || !std::isfinite(degrees)) {
      phase.push_back(std::numeric_limits<float>::quiet_NaN());
      continue;
    }
    if (started) degrees -= 360 * std::round((degrees - previous) / 360);
    previous = degrees;
    started = true;
    phase.push_back(static_cast<float>(degrees));
  }
  return phase;
}

}  // namespace figures
