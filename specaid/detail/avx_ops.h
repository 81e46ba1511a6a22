#pragma once
// The vector operations on 256-bit vectors of four complex values, for
// processors that have AVX: the 256-bit stages use them, and the 512-bit
// ones for their first stages. Only separate multiplies and adds are used
// (no fused multiply-add), so the roundings are those of the 128-bit
// version.
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx")

#include "specaid/detail/butterfly_passes.h"

namespace specaid {

namespace {

struct avx_ops {
  using vec = __m256;
  static constexpr int lanes = 4;

  static vec load(const cfloat* p) { return _mm256_loadu_ps(reinterpret_cast<const float*>(p)); }
  static vec load(const float* p) { return _mm256_loadu_ps(p); }
  static void store(cfloat* p, vec v) { _mm256_storeu_ps(reinterpret_cast<float*>(p), v); }
  // a + b, a first, as ordered_sum.
  static vec add(vec a, vec b) {
    vec sum;
    asm("vaddps %2, %1, %0" : "=x"(sum) : "x"(a), "x"(b));
    return sum;
  }
  static vec sub(vec a, vec b) { return _mm256_sub_ps(a, b); }
  static vec mul(vec a, vec b) { return _mm256_mul_ps(a, b); }
  static vec dup_real(vec w) { return _mm256_moveldup_ps(w); }
  static vec dup_imag(vec w) { return _mm256_movehdup_ps(w); }
  static vec swap_parts(vec b) { return _mm256_permute_ps(b, 0xB1); }
  static vec flip_signs(vec v, vec sign) { return _mm256_xor_ps(v, sign); }

  // (-wi, wi) for a factor of the table's own sign, (wi, -wi) for its
  // conjugate.
  static vec pattern(bool conjugate) {
    return conjugate ? _mm256_setr_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f)
                     : _mm256_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f);
  }
  static vec sign_mask(bool conjugate) { return pattern(conjugate); }
  static vec sign_mask_first(bool conjugate) {
    return _mm256_blend_ps(pattern(conjugate), pattern(false), 0x03);
  }

  static vec four(cfloat a, cfloat b, cfloat c, cfloat d) {
    return _mm256_setr_ps(a.real(), a.imag(), b.real(), b.imag(), c.real(), c.imag(), d.real(),
                          d.imag());
  }
  static vec pairs_low(vec a, vec b) {
    return _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(a), _mm256_castps_pd(b)));
  }
  static vec pairs_high(vec a, vec b) {
    return _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(a), _mm256_castps_pd(b)));
  }

  // Stages 0 and 1 (blocks of 2 and 4) on groups of eight values held in
  // two vectors.
  static int first_stages(const stage_twiddles& tw, cfloat* x, int count) {
    first_two_stages(x, count, tw);
    return 2;
  }

  static void first_two_stages(cfloat* x, int count, const stage_twiddles& tw) {
    using passes = butterfly_passes<avx_ops>;
    const cfloat w0 = tw.stage[0][0];
    const cfloat v0 = tw.stage[1][0];
    const cfloat v1 = tw.stage[1][1];
    const vec stage0 = four(w0, w0, w0, w0);
    const vec stage1 = four(v0, v0, v1, v1);
    const vec sign0 = pattern(false);
    const vec sign1 = _mm256_blend_ps(pattern(tw.conjugate), pattern(false), 0x0f);
    for (int i = 0; i < count; i += 8) {
      const vec lo = load(x + i);
      const vec hi = load(x + i + 4);
      vec a = pairs_low(lo, hi);   // x0, x4, x2, x6
      vec b = pairs_high(lo, hi);  // x1, x5, x3, x7
      passes::butterfly(a, b, stage0, sign0);
      vec c = _mm256_permute2f128_ps(a, b, 0x20);  // x0, x4, x1, x5
      vec d = _mm256_permute2f128_ps(a, b, 0x31);  // x2, x6, x3, x7
      passes::butterfly(c, d, stage1, sign1);
      const vec p = _mm256_permute2f128_ps(c, d, 0x20);  // x0, x4, x2, x6
      const vec q = _mm256_permute2f128_ps(c, d, 0x31);  // x1, x5, x3, x7
      store(x + i, pairs_low(p, q));
      store(x + i + 4, pairs_high(p, q));
    }
  }
};


}  // namespace

}  // namespace specaid

#pragma GCC pop_options
