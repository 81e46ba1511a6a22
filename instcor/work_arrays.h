#pragma once
// The four arrays of a run, sized once for the largest trace (2^20 samples)
// and kept in static storage for the life of the program.
#include "specaid/specaid.h"

namespace instcor {

using specaid::cfloat;

inline constexpr int capacity = 1048576;

struct work_arrays {
  float x[capacity];     // trace, then spectra for the scratch files, then the result
  cfloat spectrum[capacity];  // spectrum of the trace, corrected in place
  cfloat r[capacity];     // instrument response per frequency bin
  cfloat dum[capacity];   // transform work space; buffer of the second read
};

work_arrays& arrays();

}  // namespace instcor
