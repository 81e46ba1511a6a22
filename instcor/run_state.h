#pragma once
// What one instcor run knows once the dialogue has chosen the correction:
// the names, the values of the first read of the trace, the spectral grid
// and the user's choices.
#include "freeform/fixed_text.h"

namespace instcor {

enum correction_choice { convolve = 1, deconvolve = 2 };
enum unit_choice { no_unit = 0, velocity = 1, displacement = 2 };

struct run_state {
  freeform::fixed_text<8> user;
  freeform::fixed_text<70> input;
  freeform::fixed_text<24> output;

  int npts = 0;       // samples of the first read; the transform length after the inverse
  float begin = 0;    // B of the first read
  float delta = 0;    // DELTA of the first read; 1/(nfft df) after the inverse

  int nfft = 0;       // transform length
  float df = 0;       // frequency step
  int nhalf = 0;      // bins from 0 Hz to the Nyquist frequency
  float fmax = 0;     // Nyquist frequency

  freeform::fixed_text<8> channel;  // KCMPNM after the channel mapping

  int correction = convolve;
  int unit = no_unit;
  bool nano = true;   // scale the result to nanometres (1e9) or back (1e-9)
  int cmplt = 1;      // the spectrum handed to the inverse transform is complete
};

}  // namespace instcor
