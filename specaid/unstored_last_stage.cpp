#include <bit>

#include "specaid/detail/bit_reversal.h"
#include "specaid/detail/four1_stages.h"
#include "specaid/detail/ordered_sum.h"
#include "specaid/detail/processor_features.h"
#include "specaid/detail/twiddle_tables.h"
#include "specaid/detail/unstored_last_stage.h"

namespace specaid {

namespace {

// Factors made at a time: the recurrence's run between two sweeps of
// butterflies that the compiler may put into vectors.
constexpr int factor_batch = 256;

using stages_function = void (*)(cfloat*, int, const stage_twiddles&, int);

stages_function widest_stages() {
  if (has_avx512()) return four1_stages_avx512;
  return has_avx() ? four1_stages_avx : four1_stages_sse2;
}

// The butterflies of the stage with `half` per block (a multiple of the
// batch) on one block of 2 half values, the arithmetic of every other pass.
void last_stage(cfloat* values, int half, int sign, int stage) {
  stage_factors factors(stage, sign);
  alignas(64) cfloat w[factor_batch];
  float* x = reinterpret_cast<float*>(values);
  for (int from = 0; from < half; from += factor_batch) {
    factors.next(w, factor_batch);
    for (int k = 0; k < factor_batch; ++k) {
      const int m = from + k;
      const float swr = w[k].real();
      const float swi = w[k].imag();
      const float ar = x[2 * m], ai = x[2 * m + 1];
      const float br = x[2 * (m + half)], bi = x[2 * (m + half) + 1];
      const float tr = swr * br - swi * bi;
      const float ti = ordered_sum(swr * bi, swi * br);
      x[2 * (m + half)] = ar - tr;
      x[2 * (m + half) + 1] = ai - ti;
      x[2 * m] = ordered_sum(ar, tr);
      x[2 * m + 1] = ordered_sum(ai, ti);
    }
  }
}

}  // namespace

// After the reversal the two halves hold the reordered even and odd values,
// whose transforms take all stages but the last, each on its own half.
void four1_without_last_table(cfloat* values, int count, int sign) {
  const int log2_count = std::bit_width(static_cast<unsigned>(count)) - 1;
  if (log2_count < unstored_last_stage_log2_minimum) {
    four1(values, count, sign);
    return;
  }
  const int half = count / 2;
  bit_reverse(values, log2_count);
  const stage_twiddles& tw = twiddles_for(log2_count - 1, sign);
  const stages_function stages = widest_stages();
  stages(values, log2_count - 1, tw, 0);
  stages(values + half, log2_count - 1, tw, 0);
  last_stage(values, half, sign, log2_count - 1);
}

}  // namespace specaid
