#include <algorithm>
#include <complex>
#include <string>
#include <string_view>

#include "specaid/detail/four1_stages.h"
#include "specaid/specaid.h"
#include "specaid/detail/spectrum_scaling.h"
#include "specaid/detail/unstored_last_stage.h"

namespace specaid {

namespace {

// Smallest power of two not below n (1 for n <= 1). Wide enough not to
// overflow for any int n.
long long transform_length(int n) {
  long long length = 1;
  while (length < n) length *= 2;
  return length;
}

// The dialogue shows the limit as it always has, as a STOP line.
posixio::failure stopped(std::string_view why) { return {"STOP " + std::string(why), posixio::exit_status::failure, {}}; }

bool within_capacity(long long length, int nxt) { return length <= nxt; }

// Completes a spectrum given only up to the Nyquist frequency: zeros up to
// the Nyquist index, then the conjugates of the positive frequencies, which
// is the symmetry of the spectrum of a real trace.
void complete_spectrum(cfloat* spectrum, int given, int nyquist_count, int length) {
  for (int k = std::max(given, 0); k < nyquist_count; ++k) spectrum[k] = cfloat(0.0f, 0.0f);
  for (int j = nyquist_count; j < length; ++j) spectrum[j] = std::conj(spectrum[length - j]);
}

posixio::status forward(const int& nxt, float* trace, int& n, float& dt, cfloat* spectrum, int& nspec,
             float& df, cfloat* work) {
  const int given = n;
  const float interval = dt;
  const long long wide_length = transform_length(given);
  if (!within_capacity(wide_length, nxt)) return stopped("array limit nxt exceeded");
  const int length = static_cast<int>(wide_length);

  for (int j = std::max(given, 0); j < length; ++j) trace[j] = 0.0f;
  if (static_cast<const void*>(trace) == static_cast<const void*>(work)) {
    complex_from_real_in_place(work, length);
    four1_without_last_table(work, length, -1);
  } else {
    four1_of_real(trace, work, length, -1);
  }
  scale_spectrum(work, spectrum, length, interval);

  nspec = length;
  df = 1.0f / (static_cast<float>(length) * interval);
  return posixio::done{};
}

posixio::status inverse(const int& nxt, float* trace, int& n, float& dt, cfloat* spectrum, int& nspec,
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
  if (!within_capacity(wide_length, nxt)) return stopped("array limit nxt exceeded");
  const int length = static_cast<int>(wide_length);
  if (cmplt == 0) complete_spectrum(spectrum, given, static_cast<int>(nyquist_count), length);

  for (int k = 0; k < length; ++k) work[k] = spectrum[k];
  four1_without_last_table(work, length, +1);
  for (int j = 0; j < length; ++j) trace[j] = step * work[j].real();

  n = length;
  dt = 1.0f / (static_cast<float>(length) * step);
  cmplt = 1;
  return posixio::done{};
}

}  // namespace

posixio::status fft(const int& nxt, float* trace, int& n, float& dt, const int& direction, cfloat* spectrum,
                    int& nspec, float& df, int& cmplt, cfloat* work) {
  if (direction == -1) return forward(nxt, trace, n, dt, spectrum, nspec, df, work);
  if (direction == +1) return inverse(nxt, trace, n, dt, spectrum, nspec, df, cmplt, work);
  return stopped("fft direction not defined!");
}

}  // namespace specaid
