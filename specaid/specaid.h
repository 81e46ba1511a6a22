#pragma once
// Routines shared by the response-correction program: the real-trace
// Fourier transform and the error and warning dialogues.
#include <complex>
#include <string_view>

#include "posixio/failure.h"

namespace specaid {

using cfloat = std::complex<float>;

// Real trace <-> complex spectrum with the scaling of the continuous
// transform, so that an inverse undoes a forward with no 1/N factor
// (df N dt = 1). Indices count from 0 and N is a power of two:
//   forward, direction -1, minus sign in the exponent, the sum times dt:
//     spectrum[k] = dt * sum_j trace[j] exp(-2 pi i j k / N)
//   inverse, direction +1, plus sign in the exponent, the sum times df:
//     trace[j] = df * Re sum_k spectrum[k] exp(+2 pi i j k / N)
// Index k of a spectrum holds the frequency k df for k = 0 .. N/2 (N/2 is
// the Nyquist frequency) and the negative frequency -(N - k) df for
// k = N/2 + 1 .. N - 1: the negative frequencies fill the upper half.
//   direction -1: trace[0..n) in, zero-padded to N in the caller's array;
//                 spectrum[0..N) out, nspec = N, df = 1/(N dt).
//   direction +1: spectrum in (nspec values; with cmplt 0 only up to the
//                 Nyquist frequency, completed here with the conjugates),
//                 trace[0..N) out, n = N, dt = 1/(N df), cmplt = 1.
// work holds N values. For direction -1 the trace may lie in the storage
// of the spectrum array (it is read before the spectrum is written), and
// then work may be the spectrum array itself: the transform is done in
// place. For direction +1 work may be the spectrum array itself, whose
// values are then lost, and the trace may lie in its storage.
// Fails, changing no array, when N would exceed nxt ("STOP array limit nxt
// exceeded"), or for another direction.
posixio::status fft(const int& nxt, float* trace, int& n, float& dt, const int& direction, cfloat* spectrum,
                    int& nspec, float& df, int& cmplt, cfloat* work);

// In-place radix-2 complex FFT, unnormalised; count a power of two; sign
// +1 or -1 is the sign of the exponent:
//   values[k] <- sum_j values[j] exp(sign 2 pi i j k / count)
void four1(cfloat* values, int count, int sign);

// Reports a failed operation on a file or header field and asks
// "continue? (y/n): "; returns only when the answer begins with y.
void skerr(int nerr, std::string_view name);
// Warns that band edges derived from the response are not reliable.
void prerr();
// "not a valid option, again:"
void wrerr();

}  // namespace specaid
