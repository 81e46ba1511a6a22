// specaid::modulus against the C library's hypotf and std::abs of a complex
// float (which the amplitude spectra used before), bit for bit: every pair
// of edge values, and millions of random pairs, half of them arbitrary bit
// patterns (every exponent, subnormals, infinities and NaNs) and half of
// them parts of like size, as spectra have.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "specaid/modulus.h"

namespace {

using specaid::cfloat;
using limits = std::numeric_limits<float>;

std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// Counts the pairs whose modulus differs in any bit from hypotf's or from
// std::abs's, reporting the first few.
struct mismatch_count {
  int wrong = 0;

  void check(cfloat z) {
    const float got = specaid::modulus(z);
    const float want = hypotf(z.real(), z.imag());
    const float library = std::abs(z);
    if (bits(got) == bits(want) && bits(got) == bits(library)) return;
    if (++wrong <= 5)
      ADD_FAILURE() << std::hexfloat << "(" << z.real() << ", " << z.imag() << "): " << got
                    << ", hypotf " << want << ", std::abs " << library;
  }
};

TEST(Modulus, EqualsHypotfOnEdgeValues) {
  const float quiet = limits::quiet_NaN();
  const std::vector<float> edges = {0.0f,
                                    -0.0f,
                                    limits::denorm_min(),
                                    -limits::denorm_min(),
                                    std::bit_cast<float>(0x007fffffu),
                                    limits::min(),
                                    -limits::min(),
                                    1.0f,
                                    -1.0f,
                                    3.0f,
                                    4.0f,
                                    limits::epsilon(),
                                    1.8446744e19f,
                                    limits::max(),
                                    -limits::max(),
                                    std::nextafter(limits::max(), 0.0f),
                                    limits::infinity(),
                                    -limits::infinity(),
                                    quiet,
                                    -quiet,
                                    std::bit_cast<float>(0x7fc12345u),
                                    std::bit_cast<float>(0xffa00001u)};
  mismatch_count count;
  for (float re : edges)
    for (float im : edges) count.check(cfloat(re, im));
  EXPECT_EQ(count.wrong, 0);
}

TEST(Modulus, EqualsHypotfOnRandomPairs) {
  constexpr int pairs = 5'000'000;
  std::mt19937 gen(2026u);
  std::uniform_int_distribution<std::uint32_t> any_bits;
  std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-140, 120);
  std::uniform_int_distribution<int> nearby(-12, 12);
  mismatch_count count;
  for (int k = 0; k < pairs; ++k) {
    const float re = std::bit_cast<float>(any_bits(gen));
    count.check(cfloat(re, std::bit_cast<float>(any_bits(gen))));
  }
  for (int k = 0; k < pairs; ++k) {
    const int e = exponent(gen);
    const float re = std::ldexp(mantissa(gen), e);
    count.check(cfloat(re, std::ldexp(mantissa(gen), e + nearby(gen))));
  }
  EXPECT_EQ(count.wrong, 0);
}

}  // namespace
