#pragma once
// The weight a band lays on the spectrum, as the correction applies it: a
// raised cosine from 0 at T6 to 1 at T7, 1 from T7 to T8, a raised cosine
// from 1 at T8 down to 0 at T9, and 0 outside.
#include <array>
#include <vector>

namespace figures {

double taper_weight(const std::array<float, 4>& band, double frequency);

// The weight at bins k * df, k = 0 .. bins - 1.
std::vector<float> taper_curve(const std::array<float, 4>& band, float df, std::size_t bins);

}  // namespace figures
