#pragma once
// The amplitude spectrum of a trace on the bins of a correction's
// transform: the samples padded with zeros to 2 (bins - 1) values,
// transformed with the scaling of the continuous transform (the sum times
// DELTA), and the modulus of bins 0 .. bins - 1.
#include <span>
#include <vector>

namespace figures {

// Empty unless 2 (bins - 1) is a power of two; samples beyond it are left out.
std::vector<float> amplitude_spectrum(std::span<const float> samples, float delta, std::size_t bins);

}  // namespace figures
