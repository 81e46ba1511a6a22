#pragma once
// The arrays of a correction, sized to its transform length once the
// number of samples is known: a short trace pays only for itself. The
// longest trace a correction takes is 2^24 samples.
#include <cstdlib>
#include <memory>
#include <vector>

#include "specaid/specaid.h"

namespace instcor {

using specaid::cfloat;

inline constexpr int capacity = 16777216;

// Smallest power of two not below the number of samples (1 for none): the
// length the forward transform pads the trace to.
int transform_length(int samples);

// An array of complex values that is not cleared: each value is written
// before it is read. Throws std::bad_alloc when memory is short.
class complex_array {
  struct release {
    void operator()(void* p) const { std::free(p); }
  };
  std::unique_ptr<cfloat, release> values_;

 public:
  complex_array() = default;
  explicit complex_array(int count);
  cfloat* data() const { return values_.get(); }
  void reset() { values_.reset(); }
};

// On the spectral grid, array element k holds the frequency k df, and
// elements 0 to nhalf - 1 run from 0 Hz to the Nyquist frequency.
struct work_arrays {
  // length: the transform length of the trace, at most capacity.
  explicit work_arrays(int length) : length(length), spectrum(length) {}

  int length;
  // Spectra for the scratch files, then the result, which leaves as the
  // output's samples.
  std::vector<float> x;
  complex_array spectrum;  // spectrum of the trace, corrected in place
  // The spectrum's storage as floats (complex values are pairs of them):
  // room for the trace before the forward transform.
  float* spectrum_storage() const { return reinterpret_cast<float*>(spectrum.data()); }
  // The forward transform's work space, released after it: the inverse
  // works in the spectrum itself.
  complex_array work;
  std::vector<cfloat> r;  // instrument response per frequency bin up to the Nyquist bin
};

}  // namespace instcor
