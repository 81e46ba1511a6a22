#pragma once
// What the processor running the program offers beyond the x86-64
// baseline, for the routines that pick their code at run time.

namespace specaid {

// AVX instructions, and an operating system that saves their registers.
inline bool has_avx() {
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}

}  // namespace specaid
