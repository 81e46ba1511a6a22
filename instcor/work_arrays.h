#pragma once
// The arrays of a correction, sized to its transform length once the
// number of samples is known: a short trace pays only for itself. The
// longest trace a correction takes is 2^24 samples.
#include <vector>

#include "specaid/specaid.h"

namespace instcor {

using specaid::cfloat;

inline constexpr int capacity = 16777216;

// Smallest power of two not below the number of samples (1 for none): the
// length the forward transform pads the trace to.
int transform_length(int samples);

// On the spectral grid, array element k holds the frequency k df, and
// elements 0 to nhalf - 1 run from 0 Hz to the Nyquist frequency.
//
// One array serves the whole correction, so that its pages are touched
// once and nothing of the trace's length is allocated beside it: the
// trace, transformed in place into its spectrum; the instrument response
// in the room beyond the spectrum's positive frequencies, which the
// negative ones fill only once the response has been applied; and the
// output's samples after the inverse transform, which leave with the array.
struct work_arrays {
  // length: the transform length of the trace, at most capacity.
  explicit work_arrays(int length);

  int length;
  // 2 (length + 2) floats: length complex values of the spectrum and two
  // more, so that the response's length / 2 + 1 values fit beyond the
  // positive frequencies.
  std::vector<float> storage;
  // Amplitude spectra for the scratch files, only when they are written.
  std::vector<float> amplitudes;

  float* samples() { return storage.data(); }
  const float* samples() const { return storage.data(); }
  cfloat* spectrum() { return reinterpret_cast<cfloat*>(storage.data()); }
  // The response per frequency bin up to the Nyquist bin.
  cfloat* response() { return spectrum() + length / 2 + 1; }
  int response_room() const { return length + 2 - (length / 2 + 1); }
};

}  // namespace instcor
