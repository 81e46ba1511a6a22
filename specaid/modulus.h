#pragma once
// The modulus |z| of a single-precision complex value, rounded as the C
// library's hypotf rounds it (which std::abs of a complex float calls) but
// without the call: the squares are exact in double precision, so one
// rounded sum, one rounded square root and the rounding to single precision
// give the same bits. An infinite part makes the modulus infinite even
// beside a quiet NaN; otherwise the result is the first NaN part, quieted, as
// the library's sum of the parts leaves it on this processor.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "specaid/specaid.h"

namespace specaid {

inline bool is_signaling_nan(float x) {
  return std::isnan(x) && (std::bit_cast<std::uint32_t>(x) & 0x00400000u) == 0;
}

inline float modulus(cfloat z) {
  const float re = z.real();
  const float im = z.imag();
  if (!std::isfinite(re) || !std::isfinite(im)) [[unlikely]] {
    if ((std::isinf(re) || std::isinf(im)) && !is_signaling_nan(re) && !is_signaling_nan(im))
      return std::numeric_limits<float>::infinity();
    return std::isnan(re) ? re + re : im + im;
  }
  const double r = re;
  const double i = im;
  return static_cast<float>(std::sqrt(r * r + i * i));
}

}  // namespace specaid
