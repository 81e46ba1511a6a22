// The fast transform against the reference routine, bit for bit: every
// power of two from 1 to 2^24, both signs, in every vector width the
// processor has (the 512-bit one has its own path from 2^10 to 2^13).
// Through zeros only their signs travel, and those depend on every
// operation of every butterfly, the trivial factor w_0 = (1, +0)
// included, so zeros are among the inputs; through NaNs their signs and
// payloads travel, and those depend on the order of the operands of every
// sum, so NaNs are too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "specaid/detail/four1_reference.h"
#include "specaid/detail/four1_stages.h"
#include "specaid/detail/processor_features.h"
#include "specaid/specaid.h"
#include "specaid/detail/spectrum_scaling.h"
#include "specaid/detail/unstored_last_stage.h"

namespace {

using specaid::cfloat;

// Random values, of which one part in `zero_odds` is +0 or -0.
std::vector<cfloat> random_values(int count, unsigned seed, int zero_odds) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> value(-4.0f, 4.0f);
  std::uniform_int_distribution<int> kind(0, 2 * zero_odds - 1);
  auto part = [&] {
    const int k = kind(gen);
    if (k >= 2) return value(gen);
    return k == 0 ? 0.0f : -0.0f;
  };
  std::vector<cfloat> values(static_cast<std::size_t>(count));
  for (cfloat& v : values) {
    const float re = part();
    v = cfloat(re, part());
  }
  return values;
}

// Random values with zeros, and in some parts NaNs of both signs with
// their own payloads and infinities of both signs. Where a NaN meets a
// NaN in a sum, the processor passes on the first operand's, so the signs
// and payloads that come out follow the order of the operands of every
// addition; an infinity times a zero factor or an infinity less an
// infinity makes the processor's own NaN.
std::vector<cfloat> with_nans_and_infinities(int count, unsigned seed) {
  std::vector<cfloat> values = random_values(count, seed, 8);
  std::mt19937 gen(seed + 1);
  std::uniform_int_distribution<int> position(0, 2 * count - 1);
  float* parts = reinterpret_cast<float*>(values.data());
  const float inf = std::numeric_limits<float>::infinity();
  const std::uint32_t nans[] = {0x7fc00001u, 0xffc00002u, 0x7fa00003u, 0xffe00004u};
  const int specials = count < 4 ? 1 : 6;
  for (int k = 0; k < specials; ++k) {
    std::uint32_t bits = nans[k % 4];
    float nan;
    std::memcpy(&nan, &bits, sizeof nan);
    parts[position(gen)] = nan;
    if (k % 2 == 0) parts[position(gen)] = k % 4 == 0 ? inf : -inf;
  }
  return values;
}

class Four1Identity : public testing::TestWithParam<int> {};

struct named_input {
  const char* name;
  std::vector<cfloat> values;
};

// Random values with some zeros; the constant (-0, +0), whose sums at the
// start of every block keep a negative zero that only the exact treatment
// of w_0 = (1, +0) preserves; NaNs and infinities among random values;
// and, up to 2^17 (every code path, kept
// quick under the sanitizers), signed zeros alone.
std::vector<named_input> inputs(int log2_count) {
  const int count = 1 << log2_count;
  const unsigned seed = 1000u + static_cast<unsigned>(log2_count);
  std::vector<named_input> all = {
      {"random with zeros", random_values(count, seed, 8)},
      {"(-0, +0)", std::vector<cfloat>(static_cast<std::size_t>(count), cfloat(-0.0f, 0.0f))},
      {"NaNs and infinities", with_nans_and_infinities(count, seed)}};
  if (log2_count <= 17) all.push_back({"signed zeros", random_values(count, seed, 1)});
  return all;
}

TEST_P(Four1Identity, FastEqualsReferenceBitForBit) {
  const int count = 1 << GetParam();
  for (const named_input& input : inputs(GetParam())) {
    for (int sign : {-1, +1}) {
      SCOPED_TRACE(testing::Message() << input.name << ", sign " << sign);
      std::vector<cfloat> reference = input.values;
      specaid::four1_reference(reference.data(), count, sign);
      std::vector<cfloat> fast = input.values;
      specaid::four1(fast.data(), count, sign);
      std::vector<cfloat> narrow = input.values;
      specaid::four1_sse2(narrow.data(), count, sign);
      std::vector<cfloat> middle = input.values;
      if (specaid::has_avx()) specaid::four1_avx(middle.data(), count, sign);
      std::vector<cfloat> wide = input.values;
      if (specaid::has_avx512()) specaid::four1_avx512(wide.data(), count, sign);
      std::vector<cfloat> unstored = input.values;
      specaid::four1_without_last_table(unstored.data(), count, sign);
      const std::size_t bytes = sizeof(cfloat) * reference.size();
      EXPECT_EQ(std::memcmp(fast.data(), reference.data(), bytes), 0);
      EXPECT_EQ(std::memcmp(unstored.data(), reference.data(), bytes), 0) << "last stage's factors unstored";
      EXPECT_EQ(std::memcmp(narrow.data(), reference.data(), bytes), 0) << "128-bit vectors";
      if (specaid::has_avx()) {
        EXPECT_EQ(std::memcmp(middle.data(), reference.data(), bytes), 0) << "256-bit vectors";
      }
      if (specaid::has_avx512()) {
        EXPECT_EQ(std::memcmp(wide.data(), reference.data(), bytes), 0) << "512-bit vectors";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, Four1Identity, testing::Range(0, 21),
                         [](const testing::TestParamInfo<int>& info) {
                           return "log2_" + std::to_string(info.param);
                         });

// The sizes above 2^20, on random values only and each once: the stages
// above the first-level cache blocks and the largest tables.
class Four1IdentityLarge : public testing::TestWithParam<int> {};

TEST_P(Four1IdentityLarge, FastEqualsReferenceBitForBit) {
  const int count = 1 << GetParam();
  const std::vector<cfloat> input = random_values(count, 2000u + static_cast<unsigned>(GetParam()), 8);
  const std::size_t bytes = sizeof(cfloat) * input.size();
  for (int sign : {-1, +1}) {
    SCOPED_TRACE(testing::Message() << "sign " << sign);
    std::vector<cfloat> reference = input;
    specaid::four1_reference(reference.data(), count, sign);
    std::vector<cfloat> fast = input;
    specaid::four1(fast.data(), count, sign);
    EXPECT_EQ(std::memcmp(fast.data(), reference.data(), bytes), 0);
    fast = input;
    specaid::four1_without_last_table(fast.data(), count, sign);
    EXPECT_EQ(std::memcmp(fast.data(), reference.data(), bytes), 0) << "last stage's factors unstored";
    fast = input;
    specaid::four1_sse2(fast.data(), count, sign);
    EXPECT_EQ(std::memcmp(fast.data(), reference.data(), bytes), 0) << "128-bit vectors";
    if (!specaid::has_avx()) continue;
    fast = input;
    specaid::four1_avx(fast.data(), count, sign);
    EXPECT_EQ(std::memcmp(fast.data(), reference.data(), bytes), 0) << "256-bit vectors";
    if (!specaid::has_avx512()) continue;
    fast = input;
    specaid::four1_avx512(fast.data(), count, sign);
    EXPECT_EQ(std::memcmp(fast.data(), reference.data(), bytes), 0) << "512-bit vectors";
  }
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, Four1IdentityLarge, testing::Range(21, 25),
                         [](const testing::TestParamInfo<int>& info) {
                           return "log2_" + std::to_string(info.param);
                         });

// The real-trace transform as it was written before, on the reference
// routine: work = (trace, 0); four1; spectrum = (dt, 0) * (Re + i90 Im).
std::vector<cfloat> reference_spectrum(const std::vector<float>& trace, float dt) {
  std::vector<cfloat> work(trace.size());
  for (std::size_t j = 0; j < trace.size(); ++j) work[j] = cfloat(trace[j], 0.0f);
  specaid::four1_reference(work.data(), static_cast<int>(work.size()), -1);
  const cfloat scale(dt, 0.0f);
  const cfloat i90(0.0f, 1.0f);
  std::vector<cfloat> spectrum(work.size());
  for (std::size_t k = 0; k < work.size(); ++k)
    spectrum[k] = scale * (work[k].real() + i90 * work[k].imag());
  return spectrum;
}

TEST(FftIdentity, ForwardSpectrumEqualsReferenceBitForBit) {
  for (int log2_count : {0, 3, 4, 10, 14, 18}) {
    SCOPED_TRACE(testing::Message() << "2^" << log2_count);
    const int count = 1 << log2_count;
    const std::vector<cfloat> values = random_values(count, 77u + log2_count, 8);
    std::vector<float> trace(values.size());
    for (std::size_t j = 0; j < values.size(); ++j) trace[j] = values[j].real();
    const float dt = 0.025f;

    std::vector<float> fft_trace = trace;
    std::vector<cfloat> spectrum(values.size()), work(values.size());
    int n = count, nspec = 0, direction = -1, cmplt = 1;
    float interval = dt, df = 0.0f;
    specaid::fft(count, fft_trace.data(), n, interval, direction, spectrum.data(), nspec, df, cmplt,
                 work.data());
    const std::vector<cfloat> want = reference_spectrum(trace, dt);
    EXPECT_EQ(std::memcmp(spectrum.data(), want.data(), sizeof(cfloat) * want.size()), 0);
  }
}

// The written-out scaling against the complex product on every kind of
// part: where both parts of a product come out NaN (from an infinite
// value) complex multiplication recovers an infinity, and so must the
// scaling.
TEST(FftIdentity, ScalingEqualsComplexProduct) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float parts[] = {0.0f, -0.0f, 1.5f, -2.25f, 1e-40f, 3e38f, inf, -inf, nan};
  std::vector<cfloat> work;
  for (float re : parts)
    for (float im : parts) work.push_back(cfloat(re, im));
  work.push_back(cfloat(1.0f, 2.0f));  // an odd count leaves one value after the pairs
  volatile float dt_source = 0.025f;
  const float dt = dt_source;  // not a constant the compiler could fold into the product
  for (std::size_t count : {std::size_t{2}, std::size_t{4}, work.size()}) {
    SCOPED_TRACE(testing::Message() << count << " values");
    std::vector<cfloat> spectrum(count), narrow(count);
    specaid::scale_spectrum(work.data(), spectrum.data(), static_cast<int>(count), dt);
    specaid::scale_spectrum_sse2(work.data(), narrow.data(), static_cast<int>(count), dt);
    const cfloat scale(dt, 0.0f);
    const cfloat i90(0.0f, 1.0f);
    for (std::size_t k = 0; k < count; ++k) {
      const cfloat want = scale * (work[k].real() + i90 * work[k].imag());
      EXPECT_EQ(std::memcmp(&spectrum[k], &want, sizeof want), 0)
          << "(" << work[k].real() << ", " << work[k].imag() << ") gave (" << spectrum[k].real()
          << ", " << spectrum[k].imag() << "), want (" << want.real() << ", " << want.imag() << ")";
      EXPECT_EQ(std::memcmp(&narrow[k], &want, sizeof want), 0) << "128-bit vectors, value " << k;
    }
  }
}

}  // namespace
