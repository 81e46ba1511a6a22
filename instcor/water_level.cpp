/*
 * Lifts response values in the band that fall below a fraction of the overall peak, in place.
 */
#include "instcor/water_level.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "instcor/band_edges.h"

namespace instcor {

water_level apply_water_level(specaid::cfloat* r, int nhalf, const int edges[4], float db) {
  float amax = 0.0f;
  int kmax = 1;
  maxr(r, nhalf, amax, kmax);
  // With db 40 and a peak of 500 the level is 500 * 10^-2 = 5.
  const float level = amax * std::pow(10.0f, -db / 20.0f);
  const int low = std::clamp(edges[0], 1, std::max(nhalf, 1));
  const int high = std::clamp(edges[3], 1, std::max(nhalf, 1));
  int raised = 0;
  for (int k = low; k <= high && k <= nhalf; ++k) {
    specaid::cfloat& value = r[k - 1];
    const float amplitude = std::abs(value);
    // Negated so that a NaN amplitude, which compares false, is skipped and not counted.
    if (!(amplitude < level)) continue;
    value = amplitude > 0.0f ? value * (level / amplitude) : specaid::cfloat(level, 0.0f);
    ++raised;
  }
  return {level, raised};
}

}  // namespace instcor
