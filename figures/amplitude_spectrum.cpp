/*
 * Pads or cuts the samples to the transform's length, transforms them in place and scales the
 * moduli by the sampling interval.
 */
#include "figures/amplitude_spectrum.h"

#include <algorithm>
#include <bit>
#include <complex>

#include "specaid/specaid.h"

namespace figures {

std::vector<float> amplitude_spectrum(std::span<const float> samples, float delta, std::size_t bins) {
  if (bins < 2) return {};
  const std::size_t length = 2 * (bins - 1);
  // For example, 513 bins give 1024 values and pass; 512 bins give 1022 and return empty.
  if (!std::has_single_bit(length)) return {};
  std::vector<std::complex<float>> values(length);
  std::copy_n(samples.begin(), std::min(samples.size(), length), values.begin());
  specaid::four1(values.data(), static_cast<int>(length), -1);
  std::vector<float> amplitudes(bins);
  for (std::size_t k = 0; k < bins; ++k) amplitudes[k] = std::abs(values[k]) * delta;
  return amplitudes;
}

}  // namespace figures
