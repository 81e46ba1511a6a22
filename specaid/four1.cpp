// The radix-2 transform as `fft` runs it: the arithmetic of the reference
// routine, bit for bit, with the twiddle factors read from tables, the
// butterflies in an order that suits the caches and several at a time in
// vector registers.
#include <bit>

#include "specaid/bit_reversal.h"
#include "specaid/four1_stages.h"
#include "specaid/processor_features.h"
#include "specaid/specaid.h"
#include "specaid/spectrum_scaling.h"
#include "specaid/twiddle_tables.h"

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
        const float ti = swr * b.imag() + swi * b.real();
        b = cfloat(a.real() - tr, a.imag() - ti);
        a = cfloat(a.real() + tr, a.imag() + ti);
      }
    }
  }
}

using stages_function = void (*)(cfloat*, int, const stage_twiddles&);

int log2_of(int count) { return std::bit_width(static_cast<unsigned>(count)) - 1; }

void run_stages(cfloat* values, int count, int sign, stages_function vector_stages) {
  if (count < 2) return;
  const int log2_count = log2_of(count);
  const stage_twiddles tw = twiddles_for(log2_count, sign);
  if (log2_count < vector_log2_minimum)
    scalar_stages(values, log2_count, tw);
  else
    vector_stages(values, log2_count, tw);
}

stages_function widest_stages() {
  if (has_avx512()) return four1_stages_avx512;
  return has_avx() ? four1_stages_avx : four1_stages_sse2;
}

}  // namespace

void four1(cfloat* values, int count, int sign) {
  if (count < 2) return;
  bit_reverse(values, log2_of(count));
  run_stages(values, count, sign, widest_stages());
}

void four1_bit_reversed(cfloat* values, int count, int sign) {
  run_stages(values, count, sign, widest_stages());
}

void four1_of_real(const float* trace, cfloat* work, int count, int sign) {
  const int log2_count = log2_of(count);
  if (count >= 1 && log2_count <= fused_copy_log2_maximum) {
    bit_reverse_real(trace, work, log2_count);
    four1_bit_reversed(work, count, sign);
  } else {
    complex_from_real(trace, work, count);
    four1(work, count, sign);
  }
}

void four1_sse2(cfloat* values, int count, int sign) {
  if (count < 2) return;
  bit_reverse(values, log2_of(count));
  run_stages(values, count, sign, four1_stages_sse2);
}

void four1_avx(cfloat* values, int count, int sign) {
  if (count < 2) return;
  bit_reverse(values, log2_of(count));
  run_stages(values, count, sign, four1_stages_avx);
}

}  // namespace specaid
