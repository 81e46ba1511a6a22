#include <algorithm>
#include <cmath>
#include <utility>

#include "freeform/stop.h"
#include "specaid/specaid.h"

namespace specaid {

namespace {

constexpr double two_pi = 6.28318530717959;
constexpr cfloat i90(0.0f, 1.0f);

void bit_reverse(cfloat* values, int count) {
  int j = 0;
  for (int i = 0; i < count; ++i) {
    if (j > i) std::swap(values[i], values[j]);
    int m = count / 2;
    while (m >= 1 && j >= m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
}

// Smallest power of two not below n (1 for n <= 1). Wide enough not to
// overflow for any int n.
long long transform_length(int n) {
  long long length = 1;
  while (length < n) length *= 2;
  return length;
}

void check_capacity(long long length, int nxt) {
  if (length > nxt) freeform::stop("array limit nxt exceeded");
}

// Completes a spectrum given only up to the Nyquist frequency: zeros up to
// the Nyquist index, then the conjugates of the positive frequencies, which
// is the symmetry of the spectrum of a real trace.
void complete_spectrum(cfloat* spectrum, int given, int nyquist_count, int length) {
  for (int k = std::max(given, 0); k < nyquist_count; ++k) spectrum[k] = cfloat(0.0f, 0.0f);
  for (int j = nyquist_count; j < length; ++j) spectrum[j] = std::conj(spectrum[length - j]);
}

void forward(const int& nxt, float* trace, int& n, float& dt, cfloat* spectrum, int& nspec,
             float& df, cfloat* work) {
  const int given = n;
  const float interval = dt;
  const long long wide_length = transform_length(given);
  check_capacity(wide_length, nxt);
  const int length = static_cast<int>(wide_length);

  for (int j = std::max(given, 0); j < length; ++j) trace[j] = 0.0f;
  for (int j = 0; j < length; ++j) work[j] = cfloat(trace[j], 0.0f);
  four1(work, length, -1);
  const cfloat scale(interval, 0.0f);
  for (int k = 0; k < length; ++k) spectrum[k] = scale * (work[k].real() + i90 * work[k].imag());

  nspec = length;
  df = 1.0f / (static_cast<float>(length) * interval);
}

void inverse(const int& nxt, float* trace, int& n, float& dt, cfloat* spectrum, int& nspec,
             float& df, int& cmplt, cfloat* work) {
  const int given = nspec;
  const float step = df;
  long long wide_length = given;
  long long nyquist_count = 0;
  if (cmplt == 0) {
    long long half = 1;
    while (half + 1 < given) half *= 2;
    nyquist_count = half + 1;
    wide_length = 2 * half;
  }
  check_capacity(wide_length, nxt);
  const int length = static_cast<int>(wide_length);
  if (cmplt == 0) complete_spectrum(spectrum, given, static_cast<int>(nyquist_count), length);

  for (int k = 0; k < length; ++k) work[k] = spectrum[k];
  four1(work, length, +1);
  for (int j = 0; j < length; ++j) trace[j] = step * work[j].real();

  n = length;
  dt = 1.0f / (static_cast<float>(length) * step);
  cmplt = 1;
}

}  // namespace

void four1(cfloat* values, int count, int sign) {
  bit_reverse(values, count);
  for (int half = 1; half < count; half *= 2) {
    const int block = 2 * half;
    const double theta = sign * two_pi / block;
    const double s = std::sin(0.5 * theta);
    const double wpr = -2.0 * s * s;
    const double wpi = std::sin(theta);
    double wr = 1.0;
    double wi = 0.0;
    for (int m = 0; m < half; ++m) {
      const float swr = static_cast<float>(wr);
      const float swi = static_cast<float>(wi);
      for (int i = m; i < count; i += block) {
        const int j = i + half;
        const float tr = swr * values[j].real() - swi * values[j].imag();
        const float ti = swr * values[j].imag() + swi * values[j].real();
        values[j] = cfloat(values[i].real() - tr, values[i].imag() - ti);
        values[i] = cfloat(values[i].real() + tr, values[i].imag() + ti);
      }
      const double previous_wr = wr;
      wr = wr + wr * wpr - wi * wpi;
      wi = wi + wi * wpr + previous_wr * wpi;
    }
  }
}

void fft(const int& nxt, float* trace, int& n, float& dt, const int& direction, cfloat* spectrum,
         int& nspec, float& df, int& cmplt, cfloat* work) {
  if (direction == -1)
    forward(nxt, trace, n, dt, spectrum, nspec, df, work);
  else if (direction == +1)
    inverse(nxt, trace, n, dt, spectrum, nspec, df, cmplt, work);
  else
    freeform::stop("fft direction not defined!");
}

}  // namespace specaid
