// The spectral correction of a deconvolution: the response divided out
// within the band, the quotient tapered at both ends of it.
#include <algorithm>
#include <cmath>
#include <complex>

#include "instcor/band_edges.h"

namespace instcor {

namespace {

// Deliberately inexact (pi is 3.14159265): every taper weight depends on this value.
constexpr float taper_pi = 3.14159f;

// Raised-cosine weight, 0 at the outer edge bin and rising towards 1 at
// the inner one.
float taper_weight(int k, int outer, int inner) {
  const float theta = static_cast<float>(k - outer) * taper_pi / static_cast<float>(inner - outer);
  return (1.0f - std::cos(theta)) / 2.0f;
}

// A bin without response cannot be divided: it is counted and set to zero.
void divide_by_response(cfloat& s, const cfloat& r, int& undivided) {
  if (std::abs(r) == 0.0f) {
    ++undivided;
    s = cfloat(0.0f, 0.0f);
    return;
  }
  s = s / r;
}

bool in_range(int k, int low, int high) { return k >= low && k <= high; }

}  // namespace

int deconvolve_band(int nhalf, const cfloat* r, cfloat* spectrum, const int edges[4]) {
  int undivided = 0;
  if (nhalf < 1) return undivided;
  const int k0 = std::clamp(edges[0], 1, nhalf);
  const int k1 = std::clamp(edges[1], 1, nhalf);
  const int k2 = std::clamp(edges[2], 1, nhalf);
  const int k3 = std::clamp(edges[3], 1, nhalf);
  auto S = [spectrum](int k) -> cfloat& { return spectrum[k - 1]; };
  auto R = [r](int k) -> const cfloat& { return r[k - 1]; };

  for (int k = k1; k <= k2; ++k) divide_by_response(S(k), R(k), undivided);
  for (int k = 2; k <= k0 - 1; ++k) S(k) = cfloat(0.0f, 0.0f);
  for (int k = k3 + 1; k <= nhalf; ++k) S(k) = cfloat(0.0f, 0.0f);

  // When the tapers overlap, a bin in both is divided once and carries
  // both weights.
  for (int k = k0; k <= k1 - 1; ++k) {
    divide_by_response(S(k), R(k), undivided);
    S(k) = S(k) * taper_weight(k, k0, k1);
    if (in_range(k, k2 + 1, k3)) S(k) = S(k) * taper_weight(k, k3, k2);
  }
  for (int k = k2 + 1; k <= k3; ++k) {
    if (in_range(k, k0, k1 - 1)) continue;
    divide_by_response(S(k), R(k), undivided);
    S(k) = S(k) * taper_weight(k, k3, k2);
  }

  S(nhalf) = cfloat(0.0f, 0.0f);
  return undivided;
}

void deconv(int nhalf, const cfloat* r, cfloat* spectrum, const int edges[4]) {
  const int undivided = deconvolve_band(nhalf, r, spectrum, edges);
  for (int i = 0; i < undivided; ++i) specaid::prerr();
}

}  // namespace instcor
