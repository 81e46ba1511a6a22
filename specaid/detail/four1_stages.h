#pragma once
// The butterfly stages of the fast transform, after the bit reversal, in
// one version per instruction set.
#include "specaid/detail/bit_reversal.h"
#include "specaid/specaid.h"
#include "specaid/detail/twiddle_tables.h"

namespace specaid {

// The stages from `done` on (0: all log2_count of them) on values[0 ..
// 2^log2_count), at least 16 values.
void four1_stages_sse2(cfloat* values, int log2_count, const stage_twiddles& tw, int done);
void four1_stages_avx(cfloat* values, int log2_count, const stage_twiddles& tw, int done);
void four1_stages_avx512(cfloat* values, int log2_count, const stage_twiddles& tw, int done);

// Stages 0 to 3 run on the tiles of the bit reversal with 512-bit vectors,
// for arrays of 2^tiled_reversal_log2_minimum values and more; `tw` must
// outlive the reversal (those of twiddles_for live on).
inline constexpr int tile_stages = 4;
tile_work four1_tile_stages_avx512(const stage_twiddles& tw, int log2_count);

// The whole transform with 512-bit vectors of the smaller sizes, through a
// copy on the stack: the reversal with stages 0 to 3 writes each tile
// into the copy straight from registers (no tiles trading places in the
// array), and the next sweep of stages reads the copy and writes back
// into `values`. Quicker from 2^10 to 2^13.
inline constexpr int scratch_log2_minimum = tiled_reversal_log2_minimum;
inline constexpr int scratch_log2_maximum = 13;
void four1_avx512_through_scratch(cfloat* values, int log2_count, const stage_twiddles& tw);

// work = four1 of (trace(j), 0), j = 0 .. count - 1: the real trace as
// complex values, transformed.
void four1_of_real(const float* trace, cfloat* work, int count, int sign);

// `four1` with the 128-bit or the 256-bit version whatever the processor
// has (the 256-bit one needs AVX); `four1` itself takes the widest the
// processor has.
void four1_sse2(cfloat* values, int count, int sign);
void four1_avx(cfloat* values, int count, int sign);
// The 512-bit version; only on a processor that has AVX-512.
void four1_avx512(cfloat* values, int count, int sign);

}  // namespace specaid
