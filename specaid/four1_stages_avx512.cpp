// The stages with 512-bit vectors of eight complex values, for processors
// that have AVX-512; chosen at run time. Only separate multiplies and adds
// are used (no fused multiply-add), so the roundings are those of the
// 128-bit version.
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx512f")

#include "specaid/avx_ops.h"
#include "specaid/butterfly_passes.h"
#include "specaid/four1_stages.h"

namespace specaid {

namespace {

struct avx512_ops {
  using vec = __m512;
  static constexpr int lanes = 8;

  static vec load(const cfloat* p) { return _mm512_loadu_ps(reinterpret_cast<const float*>(p)); }
  static vec load(const float* p) { return _mm512_loadu_ps(p); }
  static void store(cfloat* p, vec v) { _mm512_storeu_ps(reinterpret_cast<float*>(p), v); }
  static vec add(vec a, vec b) { return _mm512_add_ps(a, b); }
  static vec sub(vec a, vec b) { return _mm512_sub_ps(a, b); }
  static vec mul(vec a, vec b) { return _mm512_mul_ps(a, b); }
  static vec dup_real(vec w) { return _mm512_moveldup_ps(w); }
  static vec dup_imag(vec w) { return _mm512_movehdup_ps(w); }
  static vec swap_parts(vec b) { return _mm512_shuffle_ps(b, b, 0xB1); }
  static vec flip_signs(vec v, vec sign) {
    return _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(v), _mm512_castps_si512(sign)));
  }

  // (-wi, wi) for a factor of the table's own sign, (wi, -wi) for its
  // conjugate.
  static vec pattern(bool conjugate) {
    const vec own = _mm512_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f,
                                   -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f);
    return conjugate ? swap_parts(own) : own;
  }
  static vec sign_mask(bool conjugate) { return pattern(conjugate); }
  static vec sign_mask_first(bool conjugate) {
    return _mm512_mask_blend_ps(0x0003, pattern(conjugate), pattern(false));
  }

  // Stages 0 to 2 (blocks of 2, 4 and 8) with 256-bit vectors, whose
  // butterflies are the same.
  static int first_stages(const stage_twiddles& tw, cfloat* x, int count) {
    butterfly_passes<avx_ops>::radix2_stage(x, count, avx_ops::first_stages(tw, x, count), tw);
    return 3;
  }
};

}  // namespace

void four1_stages_avx512(cfloat* values, int log2_count, const stage_twiddles& tw) {
  butterfly_passes<avx512_ops>::transform(values, log2_count, tw);
}

}  // namespace specaid

#pragma GCC pop_options
