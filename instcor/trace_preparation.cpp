#include "instcor/trace_preparation.h"

#include <cmath>
#include <numbers>

namespace instcor {

namespace {

void remove_mean(float* x, int n) {
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) sum += x[k];
  const float mean = sum / static_cast<float>(n);
  for (int k = 0; k < n; ++k) x[k] -= mean;
}

// The line a + b t fitted about the middle sample t = k - (n - 1) / 2. The
// sums are kept in double: in float, those of a long trace would lose the
// slope.
void remove_line(float* x, int n) {
  const double middle = (static_cast<double>(n) - 1.0) / 2.0;
  double sum = 0.0, moment = 0.0, spread = 0.0;
  for (int k = 0; k < n; ++k) {
    const double t = static_cast<double>(k) - middle;
    sum += x[k];
    moment += t * x[k];
    spread += t * t;
  }
  const double a = sum / static_cast<double>(n);
  const double b = spread > 0.0 ? moment / spread : 0.0;
  for (int k = 0; k < n; ++k) x[k] -= static_cast<float>(a + b * (static_cast<double>(k) - middle));
}

}  // namespace

void remove_trend(float* x, int n, detrend_kind kind) {
  if (kind == detrend_kind::linear)
    remove_line(x, n);
  else
    remove_mean(x, n);
}

void taper_ends(float* x, int n, float fraction) {
  const int width = static_cast<int>(std::floor(static_cast<double>(fraction) * n));
  for (int j = 0; j < width && j < n - 1 - j; ++j) {
    const float w =
        0.5f * (1.0f - std::cos(std::numbers::pi_v<float> * static_cast<float>(j) / static_cast<float>(width)));
    x[j] *= w;
    x[n - 1 - j] *= w;
  }
}

}  // namespace instcor
