/*
 * Checks the transform against a slow double-precision sum, against its own inverse and, for
 * different storage layouts, against itself bit for bit. Most tests fill an fft_arrays, call
 * forward or inverse, and then compare the arrays and the lengths and intervals that come back
 * through the reference arguments. Unused elements hold sentinels, so a write past the transform's
 * length is noticed. Forward pads the trace to a power of two and scales by dt; inverse scales by
 * df and, with cmplt 0, first completes a half spectrum. Calls that must be refused go through
 * refused_call, which also checks that the arrays stayed as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <ostream>
#include <random>
#include <vector>

#include "specaid/specaid.h"

namespace {

using specaid::cfloat;
using cdouble = std::complex<double>;

// Lies outside the values the tests put into a trace, so an element that still holds it was not
// written.
constexpr float sentinel = 7.0f;
const cfloat spectrum_sentinel(7.0f, -7.0f);

// The arrays of one fft call, each with `capacity` elements.
struct fft_arrays {
  // The capacity is also the limit nxt given to fft, so a test that looks one element past the
  // result needs a capacity above the padded length.
  explicit fft_arrays(int capacity)
      : nxt(capacity),
        trace(capacity, sentinel),
        spectrum(capacity, spectrum_sentinel),
        work(capacity) {}

  // Reads n and dt and sets nspec and df. The status is dropped, so a refused call shows only
  // through unchanged results.
  void forward(int& n, float& dt, int& nspec, float& df) {
    int direction = -1, cmplt = 1;
    specaid::fft(nxt, trace.data(), n, dt, direction, spectrum.data(), nspec, df, cmplt,
                 work.data());
  }
  // The other way round: reads nspec and df and sets n and dt. A cmplt of 0 says that the spectrum
  // is given only up to the Nyquist index; it comes back as 1.
  void inverse(int& nspec, float& df, int& cmplt, int& n, float& dt) {
    int direction = +1;
    specaid::fft(nxt, trace.data(), n, dt, direction, spectrum.data(), nspec, df, cmplt,
                 work.data());
  }

  int nxt;
  std::vector<float> trace;
  std::vector<cfloat> spectrum;
  std::vector<cfloat> work;
};

// The fixed seed gives the same trace on every run, so a failure can be repeated.
std::vector<float> random_trace(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<float> trace(n);
  for (float& x : trace) x = value(gen);
  return trace;
}

// Plain O(N^2) transform in double: sum of x(j) exp(sign 2 pi i j k / N).
std::vector<cdouble> reference_dft(const std::vector<cdouble>& x, int sign) {
  const int n = static_cast<int>(x.size());
  // The roots repeat after n steps, so a table of n values serves every product j * k taken modulo
  // n.
  std::vector<cdouble> roots(n);
  for (int m = 0; m < n; ++m) roots[m] = std::polar(1.0, sign * 2.0 * std::numbers::pi * m / n);
  std::vector<cdouble> out(n);
  for (int k = 0; k < n; ++k) {
    cdouble sum = 0.0;
    // The product is formed in long long because it would overflow an int once n passes 46341.
    for (int j = 0; j < n; ++j) sum += x[j] * roots[(static_cast<long long>(j) * k) % n];
    out[k] = sum;
  }
  return out;
}

template <typename C>
double relative_error(const std::vector<C>& got, const std::vector<cdouble>& want) {
  // The error is the root of the summed squared differences over that of the wanted values. If all
  // wanted values are zero there is nothing to divide by, and the absolute error is returned.
  double diff = 0.0, norm = 0.0;
  // The wanted size governs, so got may be longer, as the arrays of a larger capacity are.
  for (std::size_t i = 0; i < want.size(); ++i) {
    diff += std::norm(cdouble(got[i]) - want[i]);
    norm += std::norm(want[i]);
  }
  return norm == 0.0 ? std::sqrt(diff) : std::sqrt(diff / norm);
}

// A few single-precision roundings per stage of the transform.
double single_precision_bound(int n) { return 1e-7 * (1.0 + std::log2(static_cast<double>(n))); }

class TransformSize : public testing::TestWithParam<int> {};

TEST_P(TransformSize, ForwardMatchesScaledDft) {
  const int n = GetParam();
  fft_arrays a(n);
  const std::vector<float> x = random_trace(n, 11u + n);
  std::copy(x.begin(), x.end(), a.trace.begin());
  int len = n, nspec = 0;
  float dt = 0.25f, df = 0.0f;
  a.forward(len, dt, nspec, df);

  std::vector<cdouble> scaled(n);
  for (int j = 0; j < n; ++j) scaled[j] = x[j];
  std::vector<cdouble> want = reference_dft(scaled, -1);
  // The interval dt is applied after the sum; 0.25 is exact in binary and adds no error of its
  // own.
  for (cdouble& v : want) v *= 0.25;
  EXPECT_EQ(nspec, n);
  EXPECT_LT(relative_error(a.spectrum, want), single_precision_bound(n));
}

// four1 works in place and scales in neither direction, so each sign starts from a fresh copy and
// is compared with the bare sum.
TEST_P(TransformSize, Four1MatchesDftInBothSigns) {
  const int n = GetParam();
  std::mt19937 gen(5u + n);
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  std::vector<cfloat> x(n);
  for (cfloat& v : x) v = cfloat(value(gen), value(gen));
  const std::vector<cdouble> xd(x.begin(), x.end());

  for (int sign : {-1, +1}) {
    std::vector<cfloat> values = x;
    specaid::four1(values.data(), n, sign);
    EXPECT_LT(relative_error(values, reference_dft(xd, sign)), single_precision_bound(n))
        << "sign " << sign;
  }
}

// Size 1 is the edge case: the transform has no stage and the bound is just 1e-7, against 1.3e-6
// for 4096.
INSTANTIATE_TEST_SUITE_P(PowersOfTwo, TransformSize, testing::Values(1, 2, 4, 8, 64, 512, 4096));

// 1000 samples become 1024, so df is 1 / (1024 * 0.01). The inverse returns the padded length, not
// 1000, and gets dt back as 1 / (1024 * df).
TEST(Fft, RoundTripReturnsZeroPaddedTraceAndInterval) {
  const int n = 1000;
  fft_arrays a(1024);
  const std::vector<float> x = random_trace(n, 3u);
  std::copy(x.begin(), x.end(), a.trace.begin());
  int len = n, nspec = 0, cmplt = 1;
  float dt = 0.01f, df = 0.0f;
  a.forward(len, dt, nspec, df);

  int back_len = 0;
  float back_dt = 0.0f;
  a.inverse(nspec, df, cmplt, back_len, back_dt);
  EXPECT_EQ(back_len, 1024);
  EXPECT_FLOAT_EQ(back_dt, 0.01f);
  EXPECT_EQ(cmplt, 1);
  for (int j = 0; j < 1024; ++j)
    EXPECT_NEAR(a.trace[j], j < n ? x[j] : 0.0f, 2e-6f) << "sample " << j;
}

struct length_case {
  int n;
  int expected_length;
};

void PrintTo(const length_case& c, std::ostream* os) { *os << "n=" << c.n; }

class ForwardLength : public testing::TestWithParam<length_case> {};

// The trace is padded with zeros in the caller's array up to the next power
// of two and not beyond.
TEST_P(ForwardLength, PadsToNextPowerOfTwo) {
  const auto [n, expected] = GetParam();
  fft_arrays a(4096);
  // For a length of 0 or -5 the loop does not run and the trace stays all sentinels.
  for (int j = 0; j < n; ++j) a.trace[j] = 1.5f;
  int len = n, nspec = 0;
  float dt = 0.02f, df = 0.0f;
  a.forward(len, dt, nspec, df);

  EXPECT_EQ(nspec, expected);
  EXPECT_EQ(len, n);
  // Compared exactly, so the transform must form df in this order in single precision: length
  // times dt first, then the reciprocal.
  EXPECT_EQ(df, 1.0f / (static_cast<float>(expected) * 0.02f));
  for (int j = 0; j < 4096; ++j) {
    // Three zones: the samples, the zeros of the padding, and the untouched rest. For n = 3 the
    // zero is at index 3 and the sentinels begin at 4.
    const float want = j < n ? 1.5f : j < expected ? 0.0f : sentinel;
    ASSERT_EQ(a.trace[j], want) << "sample " << j;
  }
  // Bin 0 is dt times the sum of the samples, for 1000 samples 0.02 * 1.5 * 1000 = 30. std::max
  // makes the negative length count as no samples.
  EXPECT_NEAR(a.spectrum[0].real(), 0.02f * 1.5f * std::max(n, 0), 1e-4f);
  EXPECT_EQ(a.spectrum[expected], spectrum_sentinel);
}

// Lengths below 1 are transformed as one zero sample; 512 is already a power of two and is not
// padded, while 1025 goes to 2048.
INSTANTIATE_TEST_SUITE_P(Lengths, ForwardLength,
                         testing::Values(length_case{-5, 1}, length_case{0, 1}, length_case{1, 1}, length_case{2, 2},
                                         length_case{3, 4}, length_case{512, 512},
                                         length_case{1000, 1024}, length_case{1025, 2048}));

// -3 * 0.125 = -0.375 and 1 / 0.125 = 8 are exact in binary, hence the exact comparisons.
TEST(Fft, SingleSampleIsScaledByInterval) {
  fft_arrays a(4);
  a.trace[0] = -3.0f;
  int len = 1, nspec = 0;
  float dt = 0.125f, df = 0.0f;
  a.forward(len, dt, nspec, df);
  EXPECT_EQ(nspec, 1);
  EXPECT_EQ(a.spectrum[0], cfloat(-0.375f, 0.0f));
  EXPECT_EQ(df, 8.0f);
}

TEST(Fft, ConstantTraceHasOnlyZeroFrequency) {
  const int n = 256;
  fft_arrays a(n);
  std::fill(a.trace.begin(), a.trace.end(), 2.5f);
  int len = n, nspec = 0;
  float dt = 0.5f, df = 0.0f;
  a.forward(len, dt, nspec, df);
  // 256 * 0.5 * 2.5 = 320; in the other bins the equal samples cancel.
  EXPECT_NEAR(a.spectrum[0].real(), n * 0.5f * 2.5f, 1e-3f);
  EXPECT_NEAR(a.spectrum[0].imag(), 0.0f, 1e-3f);
  for (int k = 1; k < n; ++k) ASSERT_LT(std::abs(a.spectrum[k]), 1e-4f) << "bin " << k;
}

// The size of completed is also the expected transform length.
struct half_spectrum_case {
  std::vector<cfloat> given;
  std::vector<cfloat> completed;
};

void PrintTo(const half_spectrum_case& c, std::ostream* os) { *os << "given=" << c.given.size(); }

class HalfSpectrum : public testing::TestWithParam<half_spectrum_case> {};

// A spectrum given up to the Nyquist index is completed in the caller's
// array with zeros and conjugates, then transformed.
TEST_P(HalfSpectrum, IsCompletedThenInverted) {
  const auto& [given, completed] = GetParam();
  const int length = static_cast<int>(completed.size());
  // The longest case has 8 values, so element [length] exists and must keep its sentinel.
  fft_arrays a(16);
  std::copy(given.begin(), given.end(), a.spectrum.begin());
  int nspec = static_cast<int>(given.size()), cmplt = 0, n = 0;
  float df = 0.5f, dt = 0.0f;
  a.inverse(nspec, df, cmplt, n, dt);

  EXPECT_EQ(n, length);
  EXPECT_EQ(cmplt, 1);
  EXPECT_EQ(dt, 1.0f / (static_cast<float>(length) * 0.5f));
  // Conjugates and zeros involve no rounding, so the completed values are compared exactly.
  for (int k = 0; k < length; ++k) EXPECT_EQ(a.spectrum[k], completed[k]) << "bin " << k;
  EXPECT_EQ(a.spectrum[length], spectrum_sentinel);

  // The inverse is the sum with sign +1 times df, here 0.5, and the trace takes its real part.
  const std::vector<cdouble> sums = reference_dft(std::vector<cdouble>(completed.begin(), completed.end()), +1);
  for (int j = 0; j < length; ++j) EXPECT_NEAR(a.trace[j], 0.5 * sums[j].real(), 1e-5) << j;
  EXPECT_EQ(a.trace[length], sentinel);
}

// Three values end at Nyquist index 2, so the length is 4 and bin 3 is the conjugate of bin 1. One
// value or none gives the shortest length, 2. Four values do not reach a Nyquist index that is a
// power of two: index 4 is filled with zero, the length is 8, and bins 5 to 7 are the conjugates
// of bins 3 to 1.
INSTANTIATE_TEST_SUITE_P(
    Lengths, HalfSpectrum,
    testing::Values(
        half_spectrum_case{{{1, 0}, {2, 3}, {4, 0}}, {{1, 0}, {2, 3}, {4, 0}, {2, -3}}},
        half_spectrum_case{{{1, 0}, {-2, 0.5}}, {{1, 0}, {-2, 0.5}}},
        half_spectrum_case{{{3, 1}}, {{3, 1}, {0, 0}}},
        half_spectrum_case{{}, {{0, 0}, {0, 0}}},
        half_spectrum_case{{{1, 0}, {2, 1}, {3, -1}, {4, 2}},
                           {{1, 0}, {2, 1}, {3, -1}, {4, 2}, {0, 0}, {4, -2}, {3, 1}, {2, -1}}}));

TEST(Fft, PositiveHalfOfForwardGivesTraceBack) {
  const int n = 64;
  fft_arrays a(n);
  const std::vector<float> x = random_trace(n, 9u);
  std::copy(x.begin(), x.end(), a.trace.begin());
  int len = n, nspec = 0;
  float dt = 0.05f, df = 0.0f;
  a.forward(len, dt, nspec, df);

  fft_arrays b(n);
  // Copies 33 of the 64 values, bin 0 up to and including the Nyquist bin 32. The fresh arrays
  // make sure that the other half comes from the completion and not from the forward call.
  std::copy_n(a.spectrum.begin(), n / 2 + 1, b.spectrum.begin());
  int half = n / 2 + 1, cmplt = 0, back_len = 0;
  float back_dt = 0.0f;
  b.inverse(half, df, cmplt, back_len, back_dt);
  EXPECT_EQ(back_len, n);
  EXPECT_FLOAT_EQ(back_dt, 0.05f);
  for (int j = 0; j < n; ++j) EXPECT_NEAR(b.trace[j], x[j], 2e-6f) << "sample " << j;
}

// A call the transform refuses: its failure, after checking that it left
// the arrays as they were.
posixio::failure refused_call(int nxt, int direction, int length, int cmplt) {
  // More room than the limit nxt tells of: with nxt 16 there are 34 elements, so a transform of 32
  // that was wrongly started would stay in memory and show as a changed array.
  fft_arrays a(2 * nxt + 2);
  a.nxt = nxt;
  // The length may be as large as INT_MAX, so the filling stops at nxt.
  std::fill_n(a.spectrum.begin(), std::min(length, nxt), cfloat(1.0f, 2.0f));
  const std::vector<float> trace_before = a.trace;
  const std::vector<cfloat> spectrum_before = a.spectrum;
  // The direction decides which of the two lengths is read, so both get the value.
  int n = length, nspec = length;
  float dt = 0.1f, df = 0.1f;
  const posixio::status done = specaid::fft(a.nxt, a.trace.data(), n, dt, direction, a.spectrum.data(), nspec,
                                            df, cmplt, a.work.data());
  EXPECT_EQ(a.trace, trace_before);
  EXPECT_EQ(a.spectrum, spectrum_before);
  if (done.ok()) {
    // ADD_FAILURE and not FAIL, since FAIL returns without a value and cannot stand in a function
    // that has a result.
    ADD_FAILURE() << "the call was not refused";
    return {};
  }
  return done.error();
}

// The length stands for the samples when direction is -1 and for the spectrum values when it is
// +1.
struct limit_case {
  int direction;
  int length;
  int cmplt;
};

void PrintTo(const limit_case& c, std::ostream* os) {
  *os << "direction=" << c.direction << " length=" << c.length << " cmplt=" << c.cmplt;
}

class CapacityLimit : public testing::TestWithParam<limit_case> {};

// Reported as it always was, but as a failure: a run it ends must not
// look successful.
TEST_P(CapacityLimit, FailsBeforeChangingAnyArray) {
  const auto [direction, length, cmplt] = GetParam();
  const posixio::failure f = refused_call(16, direction, length, cmplt);
  EXPECT_EQ(f.message, "STOP array limit nxt exceeded");
  EXPECT_EQ(f.status, posixio::exit_status::failure);
}

// The limit is 16. 17 samples would be padded to 32, and 10 values of a half spectrum end at index
// 9, past the Nyquist index 8 of length 16, so they need 32 as well. For INT_MAX no int holds the
// next power of two, so the refusal must come without computing it.
INSTANTIATE_TEST_SUITE_P(Directions, CapacityLimit,
                         testing::Values(limit_case{-1, 17, 1}, limit_case{+1, 32, 1},
                                         limit_case{+1, 10, 0}, limit_case{-1, INT_MAX, 1},
                                         limit_case{+1, INT_MAX, 0}));

// The correction keeps the trace in the spectrum's storage for the forward
// transform, which may also work in the spectrum itself, and lets the
// inverse work in the spectrum and write the trace into its storage: each
// way gives the bits of separate arrays, on both sides of the length where
// the real trace stops being reordered on its way in, also with values
// that are not numbers or infinite, whose products take the slower complex
// route.
TEST(Fft, TransformsInTheSpectrumsStorageGiveTheBitsOfSeparateArrays) {
  for (int n : {1, 3, 8, 100, 1024, 5000, 200000}) {
    // This is 2^18, the padded length of 200000, so the largest case fills the arrays to the end.
    const int nxt = 262144;
    for (bool odd_values : {false, true}) {
      std::vector<float> samples = random_trace(n, 7);
      // Index 2 needs at least three samples; for n = 1 both rounds use ordinary values.
      if (odd_values && n > 2) {
        samples[1] = NAN;
        samples[2] = INFINITY;
      }
      fft_arrays apart(nxt);
      std::copy(samples.begin(), samples.end(), apart.trace.begin());
      int n1 = n, nspec1 = 0;
      float dt1 = 0.05f, df1 = 0;
      apart.forward(n1, dt1, nspec1, df1);
      int cmplt1 = 1;
      // The inverse runs on a copy so that apart keeps the forward spectrum to compare with. It
      // also overwrites n1, which is the padded length from here on.
      fft_arrays back = apart;
      back.inverse(nspec1, df1, cmplt1, n1, dt1);

      for (bool in_place : {false, true}) {
        SCOPED_TRACE(testing::Message() << n << (odd_values ? " with NaN and infinity" : "")
                                        << (in_place ? ", in place" : ""));
        std::vector<cfloat> spectrum(nxt), work(nxt);
        // The floats share the spectrum's memory, two to each complex value, so the forward call
        // overwrites its own input.
        float* trace = reinterpret_cast<float*>(spectrum.data());
        std::copy(samples.begin(), samples.end(), trace);
        int n2 = n, nspec2 = 0, direction = -1, cmplt = 1;
        float dt2 = 0.05f, df2 = 0;
        specaid::fft(nxt, trace, n2, dt2, direction, spectrum.data(), nspec2, df2, cmplt,
                     in_place ? spectrum.data() : work.data());
        ASSERT_EQ(nspec2, nspec1);
        // Compared as bytes because NaN is not equal to itself and +0 equals -0. It is an ASSERT
        // since the inverse below starts from this spectrum.
        ASSERT_EQ(0, std::memcmp(spectrum.data(), apart.spectrum.data(), sizeof(cfloat) * nspec1));

        std::vector<float> out(nxt);
        direction = +1;
        // The last argument is the spectrum in both rounds, so it serves as work space; the rounds
        // differ in where the trace goes.
        specaid::fft(nxt, in_place ? trace : out.data(), n2, dt2, direction, spectrum.data(), nspec2, df2, cmplt,
                     spectrum.data());
        ASSERT_EQ(n2, n1);
        EXPECT_EQ(0, std::memcmp(in_place ? trace : out.data(), back.trace.data(), sizeof(float) * n1));
      }
    }
  }
}

// Length 8 fits the limit 16, so the direction is the one reason left for a refusal.
TEST(Fft, UnknownDirectionFails) {
  for (int direction : {0, 2, -2}) {
    const posixio::failure f = refused_call(16, direction, 8, 1);
    EXPECT_EQ(f.message, "STOP fft direction not defined!") << "direction " << direction;
    EXPECT_EQ(f.status, posixio::exit_status::failure);
  }
}

}  // namespace
