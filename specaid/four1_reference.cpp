/*
 * Permutes the array in place, then merges transforms of length half into transforms of length 2 *
 * half until one spans it; a count of 0 or 1 changes nothing.
 */
#include "specaid/detail/four1_reference.h"

#include <cmath>
#include <utility>

#include "specaid/detail/ordered_sum.h"

namespace specaid {

namespace {

constexpr double two_pi = 6.28318530717959;

// Steps j as a bit-reversed counter, carrying from the top bit down: for count 8 it runs 0, 4, 2,
// 6, 1, 5, 3, 7. Swapping only when j > i exchanges each pair once.
void bit_reverse(cfloat* values, int count) {
  int j = 0;
  for (int i = 0; i < count; ++i) {
    if (j > i) std::swap(values[i], values[j]);
    int m = count / 2;
    while (m >= 1 && j >= m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
}

}  // namespace

void four1_reference(cfloat* values, int count, int sign) {
  bit_reverse(values, count);
  for (int half = 1; half < count; half *= 2) {
    const int block = 2 * half;
    const double theta = sign * two_pi / block;
    const double s = std::sin(0.5 * theta);
    // Equals cos(theta) - 1, formed without the cancellation that subtraction suffers at small
    // angles.
    const double wpr = -2.0 * s * s;
    const double wpi = std::sin(theta);
    double wr = 1.0;
    double wi = 0.0;
    for (int m = 0; m < half; ++m) {
      const float swr = static_cast<float>(wr);
      const float swi = static_cast<float>(wi);
      for (int i = m; i < count; i += block) {
        const int j = i + half;
        const float tr = swr * values[j].real() - swi * values[j].imag();
        const float ti = ordered_sum(swr * values[j].imag(), swi * values[j].real());
        // Written before values[i], whose old value it needs.
        values[j] = cfloat(values[i].real() - tr, values[i].imag() - ti);
        values[i] = cfloat(ordered_sum(values[i].real(), tr), ordered_sum(values[i].imag(), ti));
      }
      // The wi update needs wr from before this step.
      const double previous_wr = wr;
      wr = wr + wr * wpr - wi * wpi;
      wi = wi + wi * wpr + previous_wr * wpi;
    }
  }
}

}  // namespace specaid
