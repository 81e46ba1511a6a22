#pragma once
// Sums whose operands stay in the order written. Where both operands of an
// addition are NaN the processor passes on the first one's sign and
// payload, but the compiler counts addition as commutative and may swap
// the operands as it allocates registers, so without this the NaNs a
// transform gives would change with the compiler's choices. The assembly
// fixes the order. Products need no such care: the factors they take are
// never NaN, and a NaN times anything else gives that NaN whatever the
// order.
#include <emmintrin.h>

namespace specaid {

// a + b, a first.
inline float ordered_sum(float a, float b) {
  asm("addss %1, %0" : "+x"(a) : "x"(b));
  return a;
}

inline __m128 ordered_sum(__m128 a, __m128 b) {
  asm("addps %1, %0" : "+x"(a) : "x"(b));
  return a;
}

}  // namespace specaid
