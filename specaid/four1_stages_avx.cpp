// The stages with 256-bit vectors of four complex values, for processors
// that have AVX; chosen at run time.
#include "specaid/detail/avx_ops.h"
#include "specaid/detail/four1_stages.h"

#pragma GCC push_options
#pragma GCC target("avx")

namespace specaid {

void four1_stages_avx(cfloat* values, int log2_count, const stage_twiddles& tw, int done) {
  butterfly_passes<avx_ops>::transform(values, log2_count, tw, done);
}

}  // namespace specaid

#pragma GCC pop_options
