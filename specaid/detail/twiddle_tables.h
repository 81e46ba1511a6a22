#pragma once
// The twiddle factors of every stage of the radix-2 transform, kept so that
// a transform reads them instead of running the recurrence again. Each
// stage's values are those of the recurrence in double precision, rounded
// to single precision, so a butterfly that reads them does exactly the
// arithmetic of one that runs the recurrence.
#include "specaid/specaid.h"

namespace specaid {

// Stage s (block length 2^(s+1)) has 2^s factors w_m, m = 0 .. 2^s - 1.
inline constexpr int max_stages = 30;

struct stage_twiddles {
  const cfloat* stage[max_stages] = {};
  // The tables hold the factors of the exponent sign +1 and the factors
  // wanted (sign -1) are their complex conjugates, except w_0, which is
  // (1, +0) for both signs. The sign -1 recurrence is run once per stage to
  // check that its rounded values are exactly those conjugates before one
  // table serves both signs; otherwise each sign gets its own tables.
  bool conjugate = false;
};

// The factors of stages 0 .. log2_count - 1 for the exponent's sign.
// Tables are built once per stage and sign, under a lock, and live for the
// rest of the program; safe to call from several threads.
stage_twiddles twiddles_for(int log2_count, int sign);

}  // namespace specaid
