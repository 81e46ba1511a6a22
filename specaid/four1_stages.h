#pragma once
// The butterfly stages of the fast transform, after the bit reversal, in
// one version per instruction set.
#include "specaid/specaid.h"
#include "specaid/twiddle_tables.h"

namespace specaid {

// All log2_count stages on values[0 .. 2^log2_count), at least 16 values.
void four1_stages_sse2(cfloat* values, int log2_count, const stage_twiddles& tw);
void four1_stages_avx(cfloat* values, int log2_count, const stage_twiddles& tw);
void four1_stages_avx512(cfloat* values, int log2_count, const stage_twiddles& tw);

// The stages of `four1` on values already in bit-reversed order.
void four1_bit_reversed(cfloat* values, int count, int sign);

// work = four1 of (trace(j), 0), j = 0 .. count - 1: the real trace as
// complex values, transformed.
void four1_of_real(const float* trace, cfloat* work, int count, int sign);

// `four1` with the 128-bit or the 256-bit version whatever the processor
// has (the 256-bit one needs AVX); `four1` itself takes the widest the
// processor has.
void four1_sse2(cfloat* values, int count, int sign);
void four1_avx(cfloat* values, int count, int sign);

}  // namespace specaid
