#include "specaid/detail/spectrum_scaling.h"

#include <immintrin.h>

#include "specaid/detail/processor_features.h"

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

// From the end backwards: value j takes floats 2j and 2j + 1, never below
// float j, so no float of the trace is overwritten before it is read.
void complex_from_real_in_place(cfloat* work, int length) {
  const float* trace = reinterpret_cast<const float*>(work);
  int j = length;
  for (; j % 4 != 0; --j) work[j - 1] = cfloat(trace[j - 1], 0.0f);
  const __m128 zero = _mm_setzero_ps();
  for (; j >= 4; j -= 4) {
    const __m128 four = _mm_loadu_ps(trace + j - 4);
    store(work + j - 2, _mm_unpackhi_ps(four, zero));
    store(work + j - 4, _mm_unpacklo_ps(four, zero));
  }
}

// With c = 0 Im + Re and d = 1 Im, the product (dt, 0) * (c, d) is
// (dt c - 0 d, dt d + 0 c), which is what is computed here on whole
// vectors. Complex multiplication redoes a product whose two parts are both
// NaN (to recover infinities), so the vectors stop short of the first one
// and the rest is done with the complex expression itself; a vector is
// stored only once it is known good, so work may be the spectrum.
namespace {

// Two values at a time; returns the index of the first value not done.
int scale_sse2(const cfloat* work, cfloat* spectrum, int length, float interval) {
  const __m128 zero = _mm_setzero_ps();
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 dt = _mm_set1_ps(interval);
  int k = 0;
  for (; k + 2 <= length; k += 2) {
    const __m128 v = load(work + k);
    const __m128 cd = parts(_mm_add_ps(_mm_mul_ps(zero, swap_parts(v)), v), _mm_mul_ps(one, v));
    const __m128 scaled = _mm_mul_ps(dt, cd);
    const __m128 zero_products = _mm_mul_ps(zero, swap_parts(cd));
    const __m128 product = parts(_mm_sub_ps(scaled, zero_products), _mm_add_ps(scaled, zero_products));
    const __m128 nan = _mm_cmpunord_ps(product, product);
    if (_mm_movemask_ps(_mm_and_ps(nan, swap_parts(nan))) != 0) break;
    store(spectrum + k, product);
  }
  return k;
}

// The same four values at a time, for processors with AVX.
__attribute__((target("avx"))) int scale_avx(const cfloat* work, cfloat* spectrum, int length,
                                             float interval) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 dt = _mm256_set1_ps(interval);
  constexpr int imaginary_lanes = 0xaa;
  int k = 0;
  for (; k + 4 <= length; k += 4) {
    const __m256 v = _mm256_loadu_ps(reinterpret_cast<const float*>(work + k));
    const __m256 swapped = _mm256_permute_ps(v, 0xb1);
    const __m256 cd = _mm256_blend_ps(_mm256_add_ps(_mm256_mul_ps(zero, swapped), v),
                                      _mm256_mul_ps(one, v), imaginary_lanes);
    const __m256 scaled = _mm256_mul_ps(dt, cd);
    const __m256 zero_products = _mm256_mul_ps(zero, _mm256_permute_ps(cd, 0xb1));
    const __m256 product = _mm256_blend_ps(_mm256_sub_ps(scaled, zero_products),
                                           _mm256_add_ps(scaled, zero_products), imaginary_lanes);
    const __m256 nan = _mm256_cmp_ps(product, product, _CMP_UNORD_Q);
    if (_mm256_movemask_ps(_mm256_and_ps(nan, _mm256_permute_ps(nan, 0xb1))) != 0) break;
    _mm256_storeu_ps(reinterpret_cast<float*>(spectrum + k), product);
  }
  return k;
}

}  // namespace

void scale_spectrum(const cfloat* work, cfloat* spectrum, int length, float interval) {
  const int done = has_avx() ? scale_avx(work, spectrum, length, interval)
                             : scale_sse2(work, spectrum, length, interval);
  scale_as_complex(work, spectrum, done, length, interval);
}

void scale_spectrum_sse2(const cfloat* work, cfloat* spectrum, int length, float interval) {
  scale_as_complex(work, spectrum, scale_sse2(work, spectrum, length, interval), length, interval);
}

}  // namespace specaid
