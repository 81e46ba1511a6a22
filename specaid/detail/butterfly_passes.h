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
// flip, both exact, or read ready-made from the spread-out tables of the
// smaller stages. Only the order in which independent butterflies run
// differs from the reference: blocks that fit in the first-level cache are
// finished through all their stages before the next, three stages to a
// sweep over the block, and above that two stages are done in one sweep
// over the data.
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

  // A factor as the butterfly multiplies by it: (wr, wr) and (-wi, wi)
  // (or (wi, -wi) for a conjugate) in every pair of lanes.
  struct factor {
    vec re;
    vec im;
  };

  static inline void butterfly(vec& a, vec& b, factor w) {
    const vec t = V::add(V::mul(b, w.re), V::mul(V::swap_parts(b), w.im));
    b = V::sub(a, t);
    a = V::add(a, t);
  }

  static inline void butterfly(vec& a, vec& b, vec w, vec sign) {
    butterfly(a, b, factor{V::dup_real(w), V::flip_signs(V::dup_imag(w), sign)});
  }

  // A stage's factors from its table, formed by shuffles and sign flips.
  struct table_source {
    table_source(const stage_twiddles& tw, int s) : w(tw.stage[s]), sign(masks(tw.conjugate)) {}
    factor first() const { return at(0, sign.first); }
    factor at(int m) const { return at(m, sign.rest); }
    factor at(int m, vec pattern) const {
      const vec v = V::load(w + m);
      return {V::dup_real(v), V::flip_signs(V::dup_imag(v), pattern)};
    }
    const cfloat* w;
    sign_masks sign;
  };

  // A stage's factors read as they are from its spread-out table.
  struct spread_source {
    spread_source(const stage_twiddles& tw, int s) : w(tw.spread[s]) {}
    factor first() const { return at(0); }
    factor at(int m) const { return {V::load(w.real + 2 * m), V::load(w.imag + 2 * m)}; }
    spread_factors w;
  };

  static inline void radix2_step(cfloat* a, cfloat* b, factor w) {
    vec va = V::load(a);
    vec vb = V::load(b);
    butterfly(va, vb, w);
    V::store(a, va);
    V::store(b, vb);
  }

  // Stage s (2^s butterflies per block) on every block of x[0 .. count).
  template <typename Source>
  static void radix2_stage_from(cfloat* x, int count, int s, const Source& w) {
    const int half = 1 << s;
    for (int block = 0; block < count; block += 2 * half) {
      cfloat* a = x + block;
      cfloat* b = a + half;
      radix2_step(a, b, w.first());
      for (int m = lanes; m < half; m += lanes) radix2_step(a + m, b + m, w.at(m));
    }
  }

  static void radix2_stage(cfloat* x, int count, int s, const stage_twiddles& tw) {
    if (s < spread_stages)
      radix2_stage_from(x, count, s, spread_source(tw, s));
    else
      radix2_stage_from(x, count, s, table_source(tw, s));
  }

  static inline void radix4_step(cfloat* p, int q, factor inner, factor outer_low, factor outer_high) {
    vec x0 = V::load(p);
    vec x1 = V::load(p + q);
    vec x2 = V::load(p + 2 * q);
    vec x3 = V::load(p + 3 * q);
    butterfly(x0, x1, inner);
    butterfly(x2, x3, inner);
    butterfly(x0, x2, outer_low);
    butterfly(x1, x3, outer_high);
    V::store(p, x0);
    V::store(p + q, x1);
    V::store(p + 2 * q, x2);
    V::store(p + 3 * q, x3);
  }

  // Stages s and s + 1 on every block of x[0 .. count) in one sweep: each
  // group of four values a quarter block apart goes through both stages.
  template <typename Inner, typename Outer>
  static void radix4_stages_from(cfloat* x, int count, int s, const Inner& w1, const Outer& w2) {
    const int q = 1 << s;
    for (int block = 0; block < count; block += 4 * q) {
      cfloat* p = x + block;
      radix4_step(p, q, w1.first(), w2.first(), w2.at(q));
      for (int m = lanes; m < q; m += lanes) radix4_step(p + m, q, w1.at(m), w2.at(m), w2.at(m + q));
    }
  }

  static void radix4_stages(cfloat* x, int count, int s, const stage_twiddles& tw) {
    if (s + 1 < spread_stages)
      radix4_stages_from(x, count, s, spread_source(tw, s), spread_source(tw, s + 1));
    else if (s < spread_stages)
      radix4_stages_from(x, count, s, spread_source(tw, s), table_source(tw, s + 1));
    else
      radix4_stages_from(x, count, s, table_source(tw, s), table_source(tw, s + 1));
  }

  // Stages s .. s + levels - 1 on every block of x[0 .. count) in one
  // sweep: each group of 2^levels values a 2^levels-th of a block apart goes
  // through them in registers. At level l value k meets value k + 2^l
  // (bit l of k clear) under the factor w_(m + (k mod 2^l) q) of stage
  // s + l, kept at w[2^l - 1 + k mod 2^l].
  // The values are read from `from` (p itself, or the same place in
  // another array) and written to p.
  template <int levels>
  static inline void radix_step(const cfloat* from, cfloat* p, int q, const factor* w) {
    constexpr int rows = 1 << levels;
    vec x[rows];
#pragma GCC unroll 16
    for (int k = 0; k < rows; ++k) x[k] = V::load(from + k * q);
#pragma GCC unroll 4
    for (int l = 0; l < levels; ++l) {
      const int span = 1 << l;
#pragma GCC unroll 16
      for (int k = 0; k < rows; ++k)
        if ((k & span) == 0) butterfly(x[k], x[k + span], w[span - 1 + (k & (span - 1))]);
    }
#pragma GCC unroll 16
    for (int k = 0; k < rows; ++k) V::store(p + k * q, x[k]);
  }

  // `from` holds the values going in (x itself, or an array of the same
  // length); the results go to x.
  template <int levels>
  static void radix_stages(cfloat* x, int count, int s, const stage_twiddles& tw, const cfloat* from) {
    const int q = 1 << s;
    factor w[(1 << levels) - 1];
    for (int m = 0; m < q; m += lanes) {
      for (int l = 0; l < levels; ++l) {
        const spread_source source(tw, s + l);
        for (int j = 0; j < (1 << l); ++j) w[(1 << l) - 1 + j] = source.at(m + j * q);
      }
      for (int block = 0; block < count; block += (q << levels))
        radix_step<levels>(from + block + m, x + block + m, q, w);
    }
  }

  // All stages of a block small enough to stay in the first-level cache,
  // from stage `done` on (0: all of them). The values after the stages
  // done are in `from`: x itself, or, for a block that has three stages
  // per sweep left, an array of the same length read by the first sweep.
  static void leaf(cfloat* x, int log2_count, const stage_twiddles& tw, int done, const cfloat* from) {
    const int count = 1 << log2_count;
    int s = done > 0 ? done : V::first_stages(tw, x, count);
    // Four stages per sweep measured slower than three: sixteen values a
    // power of two apart crowd the same cache sets.
    for (; s + 3 <= log2_count && s + 3 <= spread_stages; s += 3) {
      radix_stages<3>(x, count, s, tw, from);
      from = x;
    }
    for (; s + 1 < log2_count; s += 2) radix4_stages(x, count, s, tw);
    if (s < log2_count) radix2_stage(x, count, s, tw);
  }

  // Depth first: the sub-transforms of a block are finished before the
  // stages that combine them, so each sweep above the leaves covers one
  // block while it is still in cache.
  // `from` as for `leaf`.
  static void transform(cfloat* x, int log2_count, const stage_twiddles& tw, int done, const cfloat* from) {
    if (log2_count <= leaf_log2) {
      leaf(x, log2_count, tw, done, from);
      return;
    }
    const int count = 1 << log2_count;
    if (log2_count - leaf_log2 >= 2) {
      const int quarter = count / 4;
      for (int k = 0; k < 4; ++k) transform(x + k * quarter, log2_count - 2, tw, done, from + k * quarter);
      radix4_stages(x, count, log2_count - 2, tw);
    } else {
      const int half = count / 2;
      transform(x, log2_count - 1, tw, done, from);
      transform(x + half, log2_count - 1, tw, done, from + half);
      radix2_stage(x, count, log2_count - 1, tw);
    }
  }

  static void transform(cfloat* x, int log2_count, const stage_twiddles& tw, int done) {
    transform(x, log2_count, tw, done, x);
  }
};

}  // namespace
}  // namespace specaid
