/*
 * Finds the largest amplitude and its bin, counted from 1; kmax stays untouched when none exceeds
 * zero.
 */
#include <complex>

#include "instcor/band_edges.h"

namespace instcor {

void maxr(const cfloat* r, int nbins, float& amax, int& kmax) {
  amax = 0.0f;
  for (int k = 1; k <= nbins; ++k) {
    const float amplitude = std::abs(r[k - 1]);
    if (amplitude > amax) {
      amax = amplitude;
      kmax = k;
    }
  }
}

}  // namespace instcor
