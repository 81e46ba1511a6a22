#pragma once
// What is done to the samples before the forward transform: the trend
// taken off, then the ends tapered.
#include "instcor/correction_request.h"

namespace instcor {

// Takes the mean, or the least-squares line, off samples x[0 .. n-1].
void remove_trend(float* x, int n, detrend_kind kind);

// A cosine taper (a half Hann window) over the first and the last
// floor(fraction n) samples, rising from 0 at the outer sample; fraction is
// 0 to 0.5. Nothing changes for 0.
void taper_ends(float* x, int n, float fraction);

}  // namespace instcor
