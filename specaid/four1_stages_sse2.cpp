// The stages with 128-bit vectors of two complex values, which every x86-64
// processor has.
#include <emmintrin.h>

#include "specaid/detail/butterfly_passes.h"
#include "specaid/detail/four1_stages.h"
#include "specaid/detail/ordered_sum.h"

namespace specaid {

namespace {

// Supplies the vector operations from which butterfly_passes builds the transform, and its own
// kernel for the two smallest stages. A vector holds two complex values as (re0, im0, re1, im1).
// The factors stay as the table stores them; a conjugated table is handled by sign masks alone.
struct sse2_ops {
  using vec = __m128;
  static constexpr int lanes = 2;

  // The unaligned forms let a pointer start at any complex value, not just on a 16-byte boundary.
  static vec load(const cfloat* p) { return _mm_loadu_ps(reinterpret_cast<const float*>(p)); }
  static vec load(const float* p) { return _mm_loadu_ps(p); }
  static void store(cfloat* p, vec v) { _mm_storeu_ps(reinterpret_cast<float*>(p), v); }
  static vec add(vec a, vec b) { return ordered_sum(a, b); }
  static vec sub(vec a, vec b) { return _mm_sub_ps(a, b); }
  static vec mul(vec a, vec b) { return _mm_mul_ps(a, b); }
  static vec dup_real(vec w) { return _mm_shuffle_ps(w, w, _MM_SHUFFLE(2, 2, 0, 0)); }
  static vec dup_imag(vec w) { return _mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 1, 1)); }
  static vec swap_parts(vec b) { return _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1)); }
  // Xor with -0.0 flips just the sign bit, so zeros and NaNs change sign too.
  static vec flip_signs(vec v, vec sign) { return _mm_xor_ps(v, sign); }

  // (-wi, wi) for a factor of the table's own sign, (wi, -wi) for its
  // conjugate.
  static vec pattern(bool conjugate) { return conjugate ? _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f) : _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f); }
  static vec sign_mask(bool conjugate) { return pattern(conjugate); }
  // The low value keeps the table's own sign because w_0 is never conjugated; conjugating it would
  // turn its +0 imaginary part into -0.
  static vec sign_mask_first(bool conjugate) {
    return _mm_shuffle_ps(pattern(false), pattern(conjugate), _MM_SHUFFLE(3, 2, 1, 0));
  }

  static vec pair(cfloat low, cfloat high) {
    return _mm_setr_ps(low.real(), low.imag(), high.real(), high.imag());
  }

  static int first_stages(const stage_twiddles& tw, cfloat* x, int count) {
    first_two_stages(x, count, tw);
    return 2;
  }

  // Stages 0 and 1 (blocks of 2 and 4) on groups of four values held in
  // two vectors.
  static void first_two_stages(cfloat* x, int count, const stage_twiddles& tw) {
    using passes = butterfly_passes<sse2_ops>;
    // Stage 0 uses w_0 alone, hence a sign pattern that ignores tw.conjugate.
    const cfloat w0 = tw.stage[0][0];
    const vec stage0 = pair(w0, w0);
    const vec stage1 = pair(tw.stage[1][0], tw.stage[1][1]);
    const vec sign0 = pattern(false);
    const vec sign1 = sign_mask_first(tw.conjugate);
    // Each turn reads and writes four values, so count must be a multiple of four.
    for (int i = 0; i < count; i += 4) {
      const __m128d v0 = _mm_castps_pd(load(x + i));
      const __m128d v1 = _mm_castps_pd(load(x + i + 2));
      // Stage 0 pairs neighbours, x0 with x1 and x2 with x3, so they are first split into separate
      // vectors.
      vec a = _mm_castpd_ps(_mm_unpacklo_pd(v0, v1));  // x0, x2
      vec b = _mm_castpd_ps(_mm_unpackhi_pd(v0, v1));  // x1, x3
      passes::butterfly(a, b, stage0, sign0);
      // Back in memory order, low and high now pair x0 with x2 and x1 with x3, as stage 1 needs.
      vec low = _mm_castpd_ps(_mm_unpacklo_pd(_mm_castps_pd(a), _mm_castps_pd(b)));   // x0, x1
      vec high = _mm_castpd_ps(_mm_unpackhi_pd(_mm_castps_pd(a), _mm_castps_pd(b)));  // x2, x3
      passes::butterfly(low, high, stage1, sign1);
      store(x + i, low);
      store(x + i + 2, high);
    }
  }
};

}  // namespace

// Expects values already in bit-reversed order when done is 0, as four1_without_last_table calls
// it.
void four1_stages_sse2(cfloat* values, int log2_count, const stage_twiddles& tw, int done) {
  butterfly_passes<sse2_ops>::transform(values, log2_count, tw, done);
}

}  // namespace specaid
