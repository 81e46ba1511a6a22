#pragma once
// The four arrays of a correction, sized to its transform length once the
// number of samples is known: a short trace pays only for itself. The
// longest trace a correction takes is 2^24 samples.
#include <cstdlib>
#include <memory>

#include "specaid/specaid.h"

namespace instcor {

using specaid::cfloat;

inline constexpr int capacity = 16777216;

// Smallest power of two not below the number of samples (1 for none): the
// length the forward transform pads the trace to.
int transform_length(int samples);

// On the spectral grid, array element k holds the frequency k df, and
// elements 0 to nhalf - 1 run from 0 Hz to the Nyquist frequency.
class work_arrays {
  struct release {
    void operator()(void* p) const { std::free(p); }
  };
  // None is cleared: each is written before it is read. Throws
  // std::bad_alloc when memory is short.
  std::unique_ptr<float, release> x_;
  std::unique_ptr<cfloat, release> spectrum_, r_, dum_;

 public:
  // length: the transform length of the trace, at most capacity.
  explicit work_arrays(int length);

  int length;
  float* x;          // trace, then spectra for the scratch files, then the result
  cfloat* spectrum;  // spectrum of the trace, corrected in place
  cfloat* r;         // instrument response per frequency bin up to the Nyquist bin
  cfloat* dum;       // transform work space
};

}  // namespace instcor
