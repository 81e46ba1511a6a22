#include "specaid/spectrum_scaling.h"

#include <emmintrin.h>

namespace specaid {

namespace {

constexpr cfloat i90(0.0f, 1.0f);

__m128 load(const cfloat* p) { return _mm_loadu_ps(reinterpret_cast<const float*>(p)); }
void store(cfloat* p, __m128 v) { _mm_storeu_ps(reinterpret_cast<float*>(p), v); }
__m128 swap_parts(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)); }

// The real parts from `re`, the imaginary parts from `im`, bits unchanged.
__m128 parts(__m128 re, __m128 im) {
  const __m128 real_lanes = _mm_castsi128_ps(_mm_setr_epi32(-1, 0, -1, 0));
  return _mm_or_ps(_mm_and_ps(real_lanes, re), _mm_andnot_ps(real_lanes, im));
}

// True when some value of the pair has NaN in both parts.
bool both_parts_nan(__m128 v) {
  const int nan = _mm_movemask_ps(_mm_cmpunord_ps(v, v));
  return (nan & 0x3) == 0x3 || (nan & 0xc) == 0xc;
}

// The complex expression one value at a time.
void scale_as_complex(const cfloat* work, cfloat* spectrum, int from, int length, float interval) {
  const cfloat scale(interval, 0.0f);
  for (int k = from; k < length; ++k) spectrum[k] = scale * (work[k].real() + i90 * work[k].imag());
}

}  // namespace

void complex_from_real(const float* trace, cfloat* work, int length) {
  int j = 0;
  const __m128 zero = _mm_setzero_ps();
  for (; j + 4 <= length; j += 4) {
    const __m128 four = _mm_loadu_ps(trace + j);
    store(work + j, _mm_unpacklo_ps(four, zero));
    store(work + j + 2, _mm_unpackhi_ps(four, zero));
  }
  for (; j < length; ++j) work[j] = cfloat(trace[j], 0.0f);
}

// With c = 0 Im + Re and d = 1 Im, the product (dt, 0) * (c, d) is
// (dt c - 0 d, dt d + 0 c), which is what is computed here, two values at
// a time. Complex multiplication redoes a product whose two parts are both
// NaN (to recover infinities), so when one appears the whole loop is run
// again with the complex expression itself.
void scale_spectrum(const cfloat* work, cfloat* spectrum, int length, float interval) {
  const __m128 zero = _mm_setzero_ps();
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 dt = _mm_set1_ps(interval);
  bool redo = false;
  int k = 0;
  for (; k + 2 <= length; k += 2) {
    const __m128 v = load(work + k);
    const __m128 cd = parts(_mm_add_ps(_mm_mul_ps(zero, swap_parts(v)), v), _mm_mul_ps(one, v));
    const __m128 scaled = _mm_mul_ps(dt, cd);
    const __m128 zero_products = _mm_mul_ps(zero, swap_parts(cd));
    const __m128 product = parts(_mm_sub_ps(scaled, zero_products), _mm_add_ps(scaled, zero_products));
    redo = redo || both_parts_nan(product);
    store(spectrum + k, product);
  }
  if (redo) k = 0;
  scale_as_complex(work, spectrum, k, length, interval);
}

}  // namespace specaid
