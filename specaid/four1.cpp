// The radix-2 transform as `fft` runs it: the arithmetic of the reference
// routine, bit for bit, with the twiddle factors read from tables, the
// butterflies in an order that suits the caches and several at a time in
// vector registers.
#include <bit>

#include "specaid/detail/bit_reversal.h"
#include "specaid/detail/four1_stages.h"
#include "specaid/detail/ordered_sum.h"
#include "specaid/detail/processor_features.h"
#include "specaid/specaid.h"
#include "specaid/detail/spectrum_scaling.h"
#include "specaid/detail/twiddle_tables.h"

namespace specaid {

namespace {

// A real trace goes straight into bit-reversed order as complex values up
// to 2^17 points, where that measured quicker; beyond, the copy followed by
// the reordering in place is quicker (the two arrays no longer share the
// caches well).
constexpr int fused_copy_log2_maximum = 17;

// Arrays under 16 values take the butterflies one at a time, stage by
// stage.
constexpr int vector_log2_minimum = 4;

void scalar_stages(cfloat* values, int log2_count, const stage_twiddles& tw) {
  const int count = 1 << log2_count;
  for (int s = 0; s < log2_count; ++s) {
    const int half = 1 << s;
    for (int block = 0; block < count; block += 2 * half) {
      for (int m = 0; m < half; ++m) {
        const cfloat w = tw.stage[s][m];
        const float swr = w.real();
        const float swi = tw.conjugate && m > 0 ? -w.imag() : w.imag();
        cfloat& a = values[block + m];
        cfloat& b = values[block + m + half];
        const float tr = swr * b.real() - swi * b.imag();
        const float ti = ordered_sum(swr * b.imag(), swi * b.real());
        b = cfloat(a.real() - tr, a.imag() - ti);
        a = cfloat(ordered_sum(a.real(), tr), ordered_sum(a.imag(), ti));
      }
    }
  }
}

using stages_function = void (*)(cfloat*, int, const stage_twiddles&, int);

// The stages of one vector width, and the first stages it runs on the
// tiles of the bit reversal, if any.
struct vector_width {
  stages_function stages;
  tile_work (*tile_stages)(const stage_twiddles&, int) = nullptr;
  // The whole transform of the sizes from scratch_log2_minimum to
  // scratch_log2_maximum, through a copy; if any.
  void (*through_scratch)(cfloat*, int, const stage_twiddles&) = nullptr;
};

int log2_of(int count) { return std::bit_width(static_cast<unsigned>(count)) - 1; }

// `reorder(work)` puts the values into bit-reversed order, doing `work` on
// its tiles; then the stages not done there follow.
template <typename Reorder>
void reorder_and_transform(cfloat* values, int count, int sign, vector_width width, Reorder reorder) {
  if (count < 2) {
    reorder(tile_work{});
    return;
  }
  const int log2_count = log2_of(count);
  const stage_twiddles& tw = twiddles_for(log2_count, sign);
  if (log2_count < vector_log2_minimum) {
    reorder(tile_work{});
    scalar_stages(values, log2_count, tw);
    return;
  }
  const bool on_tiles = width.tile_stages && log2_count >= tiled_reversal_log2_minimum;
  reorder(on_tiles ? width.tile_stages(tw, log2_count) : tile_work{});
  width.stages(values, log2_count, tw, on_tiles ? tile_stages : 0);
}

void four1_in_place(cfloat* values, int count, int sign, vector_width width) {
  if (count < 2) return;
  const int log2_count = log2_of(count);
  if (width.through_scratch && log2_count >= scratch_log2_minimum && log2_count <= scratch_log2_maximum) {
    width.through_scratch(values, log2_count, twiddles_for(log2_count, sign));
    return;
  }
  reorder_and_transform(values, count, sign, width,
                        [&](tile_work work) { bit_reverse(values, log2_count, work); });
}

constexpr vector_width avx512_width{four1_stages_avx512, four1_tile_stages_avx512, four1_avx512_through_scratch};

vector_width widest() {
  if (has_avx512()) return avx512_width;
  return {has_avx() ? four1_stages_avx : four1_stages_sse2};
}

}  // namespace

void four1(cfloat* values, int count, int sign) { four1_in_place(values, count, sign, widest()); }

void four1_of_real(const float* trace, cfloat* work, int count, int sign) {
  const int log2_count = log2_of(count);
  if (count >= 1 && log2_count <= fused_copy_log2_maximum) {
    reorder_and_transform(work, count, sign, widest(),
                          [&](tile_work on_tiles) { bit_reverse_real(trace, work, log2_count, on_tiles); });
  } else {
    complex_from_real(trace, work, count);
    four1(work, count, sign);
  }
}

void four1_sse2(cfloat* values, int count, int sign) { four1_in_place(values, count, sign, {four1_stages_sse2}); }

void four1_avx(cfloat* values, int count, int sign) { four1_in_place(values, count, sign, {four1_stages_avx}); }

void four1_avx512(cfloat* values, int count, int sign) { four1_in_place(values, count, sign, avx512_width); }

}  // namespace specaid
