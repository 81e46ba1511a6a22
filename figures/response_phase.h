#pragma once
// The phase of a response per bin in degrees, unwrapped: each bin's phase
// moved by whole turns to lie within half a turn of the bin before, so
// that the curve runs on where the principal value would jump by 360.
#include <complex>
#include <span>
#include <vector>

namespace figures {

std::vector<float> unwrapped_phase_degrees(std::span<const std::complex<float>> response);

}  // namespace figures
