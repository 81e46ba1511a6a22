#pragma once
// What the processor running the program offers beyond the x86-64
// baseline, for the routines that pick their code at run time.

namespace specaid {

// AVX instructions, and an operating system that saves their registers.
inline bool has_avx() {
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}

// AVX-512 Foundation instructions, and an operating system that saves
// their registers.
inline bool has_avx512() {
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  return avx512;
}

}  // namespace specaid
