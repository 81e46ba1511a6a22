#pragma once
// Bit-reversed reordering of a complex array, the first step of the radix-2
// transform: the value at index i goes to index rev(i), the log2(count) low
// bits of i in reverse order.
#include "specaid/specaid.h"

namespace specaid {

// In place: values i and rev(i) trade places.
void bit_reverse(cfloat* values, int log2_count);
// to[rev(i)] = (from[i], 0): a real trace as complex values, reordered on
// the way; the arrays do not overlap.
void bit_reverse_real(const float* from, cfloat* to, int log2_count);

}  // namespace specaid
