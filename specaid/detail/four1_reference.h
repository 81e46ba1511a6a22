#pragma once
// The radix-2 transform in its plainest form: bit reversal by pair swaps,
// then for each block length the twiddle recurrence in the outer loop and
// the butterflies of all blocks in the inner one. It fixes the arithmetic
// (every rounding of every value) that the fast `four1` reproduces exactly;
// the tests compare the two bit for bit.
#include "specaid/specaid.h"

namespace specaid {

// In-place radix-2 complex FFT, unnormalised; count a power of two; sign
// +1 or -1 is the sign of the exponent.
void four1_reference(cfloat* values, int count, int sign);

}  // namespace specaid
