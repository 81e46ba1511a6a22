/*
 * Gives the weight of a four-cornered band at one frequency, or at evenly spaced bins.
 */
#include "figures/band_taper.h"

#include <cmath>
#include <numbers>

namespace figures {
namespace {

// Rises from 0 at `from` to 1 at `to` (`from` < `to`).
double raised_cosine(double from, double to, double f) {
  return (1 - std::cos(std::numbers::pi * (f - from) / (to - from))) / 2;
}

}  // namespace

double taper_weight(const std::array<float, 4>& band, double frequency) {
  const double f = frequency;
  if (f < band[0] || f > band[3]) return 0;
  // With equal corners this branch cannot be reached, so the cosine never divides by zero.
  if (f < band[1]) return raised_cosine(band[0], band[1], f);
  if (f <= band[2]) return 1;
  // The ends are exchanged to make the curve fall: at band[2] the quotient is 1 and the weight 1,
  // at band[3] both are 0.
  return raised_cosine(band[3], band[2], f);
}

std::vector<float> taper_curve(const std::array<float, 4>& band, float df, std::size_t bins) {
  std::vector<float> curve(bins);
  for (std::size_t k = 0; k < bins; ++k)
    curve[k] = static_cast<float>(taper_weight(band, static_cast<double>(k) * df));
  return curve;
}

}  // namespace figures
