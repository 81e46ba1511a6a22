#pragma once
// The stages of the radix-2 transform done on several butterflies at once.
// Included by one source file per instruction set, which supplies the
// vector operations `V`; everything here has internal linkage so that each
// file keeps the code compiled for its own instruction set.
//
// Every butterfly does the arithmetic of the reference routine, in the same
// order for every element:
//   tr = wr*br - wi*bi,  ti = wr*bi + wi*br,  b' = a - t,  a' = a + t,
// with the (wr, wr) and (-wi, wi) factors formed by shuffles and a sign
// flip, both exact. Only the order in which independent butterflies run
// differs from the reference: blocks that fit in the first-level cache are
// finished through all their stages before the next, and above that two
// stages are done in one sweep over the data.
#include "specaid/specaid.h"
#include "specaid/detail/twiddle_tables.h"

namespace specaid {
namespace {

template <typename V>
struct butterfly_passes {
  using vec = typename V::vec;
  static constexpr int lanes = V::lanes;
  // Finished through all stages in one go: 4096 values, 32 KiB.
  static constexpr int leaf_log2 = 12;

  // The sign patterns that turn (wi, wi) into the factor of the swapped
  // parts: `first` for the vector holding w_0, which is (1, +0) for both
  // signs, `rest` for every other.
  struct sign_masks {
    vec first;
    vec rest;
  };

  static sign_masks masks(bool conjugate) { return {V::sign_mask_first(conjugate), V::sign_mask(conjugate)}; }

  static inline void butterfly(vec& a, vec& b, vec w, vec sign) {
    const vec wr = V::dup_real(w);
    const vec wi = V::flip_signs(V::dup_imag(w), sign);
    const vec t = V::add(V::mul(b, wr), V::mul(V::swap_parts(b), wi));
    b = V::sub(a, t);
    a = V::add(a, t);
  }

  static inline void radix2_step(cfloat* a, cfloat* b, const cfloat* w, vec sign) {
    vec va = V::load(a);
    vec vb = V::load(b);
    butterfly(va, vb, V::load(w), sign);
    V::store(a, va);
    V::store(b, vb);
  }

  // Stage s (2^s butterflies per block) on every block of x[0 .. count).
  static void radix2_stage(cfloat* x, int count, int s, const stage_twiddles& tw) {
    const int half = 1 << s;
    const cfloat* w = tw.stage[s];
    const sign_masks sign = masks(tw.conjugate);
    for (int block = 0; block < count; block += 2 * half) {
      cfloat* a = x + block;
      cfloat* b = a + half;
      radix2_step(a, b, w, sign.first);
      for (int m = lanes; m < half; m += lanes) radix2_step(a + m, b + m, w + m, sign.rest);
    }
  }

  // The signs of the three twiddle loads of one step: stage s at m, stage
  // s + 1 at m and at m + q.
  struct step_signs {
    vec inner;
    vec outer_low;
    vec outer_high;
  };

  static inline void radix4_step(cfloat* p, int q, const cfloat* w1, const cfloat* w2,
                                 const step_signs& sign) {
    vec x0 = V::load(p);
    vec x1 = V::load(p + q);
    vec x2 = V::load(p + 2 * q);
    vec x3 = V::load(p + 3 * q);
    const vec inner = V::load(w1);
    butterfly(x0, x1, inner, sign.inner);
    butterfly(x2, x3, inner, sign.inner);
    butterfly(x0, x2, V::load(w2), sign.outer_low);
    butterfly(x1, x3, V::load(w2 + q), sign.outer_high);
    V::store(p, x0);
    V::store(p + q, x1);
    V::store(p + 2 * q, x2);
    V::store(p + 3 * q, x3);
  }

  // Stages s and s + 1 on every block of x[0 .. count) in one sweep: each
  // group of four values a quarter block apart goes through both stages.
  static void radix4_stages(cfloat* x, int count, int s, const stage_twiddles& tw) {
    const int q = 1 << s;
    const cfloat* w1 = tw.stage[s];
    const cfloat* w2 = tw.stage[s + 1];
    const sign_masks sign = masks(tw.conjugate);
    const step_signs first{sign.first, sign.first, sign.rest};
    const step_signs rest{sign.rest, sign.rest, sign.rest};
    for (int block = 0; block < count; block += 4 * q) {
      cfloat* p = x + block;
      radix4_step(p, q, w1, w2, first);
      for (int m = lanes; m < q; m += lanes) radix4_step(p + m, q, w1 + m, w2 + m, rest);
    }
  }

  // All stages of a block small enough to stay in the first-level cache.
  static void leaf(cfloat* x, int log2_count, const stage_twiddles& tw) {
    const int count = 1 << log2_count;
    V::first_two_stages(x, count, tw);
    int s = 2;
    for (; s + 1 < log2_count; s += 2) radix4_stages(x, count, s, tw);
    if (s < log2_count) radix2_stage(x, count, s, tw);
  }

  // Depth first: the sub-transforms of a block are finished before the
  // stages that combine them, so each sweep above the leaves covers one
  // block while it is still in cache.
  static void transform(cfloat* x, int log2_count, const stage_twiddles& tw) {
    if (log2_count <= leaf_log2) {
      leaf(x, log2_count, tw);
      return;
    }
    const int count = 1 << log2_count;
    if (log2_count - leaf_log2 >= 2) {
      const int quarter = count / 4;
      for (int k = 0; k < 4; ++k) transform(x + k * quarter, log2_count - 2, tw);
      radix4_stages(x, count, log2_count - 2, tw);
    } else {
      const int half = count / 2;
      transform(x, log2_count - 1, tw);
      transform(x + half, log2_count - 1, tw);
      radix2_stage(x, count, log2_count - 1, tw);
    }
  }
};

}  // namespace
}  // namespace specaid
