#pragma once
// The loops of the forward transform around `four1`, on whole vectors.
#include "specaid/specaid.h"

namespace specaid {

// work(j) = (trace(j), 0) for j = 0 .. length - 1.
void complex_from_real(const float* trace, cfloat* work, int length);
// The same with the trace in the first `length` floats of work itself.
void complex_from_real_in_place(cfloat* work, int length);

// spectrum(k) = (dt, 0) * (Re + i90 * Im) of work(k), bit for bit as
// complex arithmetic forms it. work may be the spectrum itself.
void scale_spectrum(const cfloat* work, cfloat* spectrum, int length, float interval);
// The same with 128-bit vectors whatever the processor has; scale_spectrum
// itself takes them only where AVX is missing.
void scale_spectrum_sse2(const cfloat* work, cfloat* spectrum, int length, float interval);

}  // namespace specaid
