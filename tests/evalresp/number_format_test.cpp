// The evaluator's number text against std::to_chars(general, 9), the
// conversion it replaces, character for character: on the edge values, on
// millions of random bit patterns (every magnitude, subnormals, infinities
// and NaNs included), on every binary exponent, on values of the sizes the
// evaluator writes, on integers that sit exactly halfway between two
// 9-digit roundings, and on 9-digit decimals and their midpoints in every
// decade with the doubles on either side.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "standins/evalresp/number_format.h"

namespace {

std::string general_nine(double value) {
  char buffer[40];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
  return std::string(buffer, result.ptr);
}

std::string number_text(double value) {
  std::string out = "x";  // appended to, not replaced
  standins::evalresp::append_number_text(out, value);
  return out.substr(1);
}

// Counts the mismatches and reports the first few.
class mismatch_count {
 public:
  void check(double value) {
    const std::string want = general_nine(value);
    const std::string got = number_text(value);
    if (got == want) return;
    if (++count_ <= 5)
      ADD_FAILURE() << "bits " << std::hex << std::bit_cast<std::uint64_t>(value) << ": got " << got
                    << ", want " << want;
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

TEST(NumberText, EdgeValues) {
  using limits = std::numeric_limits<double>;
  using float_limits = std::numeric_limits<float>;
  const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 100.0, 123456789.0, 1234567890.0,
                           limits::denorm_min(), -limits::denorm_min(), limits::min(),
                           limits::min() / 3.0, limits::max(), -limits::max(), limits::epsilon(),
                           float_limits::max(), float_limits::min(), float_limits::denorm_min(),
                           9.999999999e5, 9.9999999949e5, 9.99999999e5, 9.999999995e-5,
                           9.9999999951e8, 99999999.95, 999999999.5, 0.0001, 0.00009999999995,
                           1e-5, 1e8, 1e9, 1e-4, 1e22, 1e23, 1e-22, 1e-23, 1e44, 1e45, 1e-44,
                           1e-45, 1e100, 1e-100, 1e300, 1e-300, 1234567885.0, 1234567895.0,
                           limits::infinity(), -limits::infinity(), limits::quiet_NaN(),
                           -limits::quiet_NaN()};
  mismatch_count mismatches;
  for (double v : values) mismatches.check(v);
  EXPECT_EQ(mismatches.count(), 0);
  EXPECT_EQ(number_text(-0.0), "-0");
  EXPECT_EQ(number_text(9.999999999e5), "1000000");
  EXPECT_EQ(number_text(1.5e-7), "1.5e-07");
}

TEST(NumberText, RandomBitPatterns) {
  std::mt19937_64 gen(12345);
  mismatch_count mismatches;
  for (int i = 0; i < 2'000'000; ++i) mismatches.check(std::bit_cast<double>(gen()));
  EXPECT_EQ(mismatches.count(), 0);
}

// Both signs of every binary exponent, subnormals included, with the
// smallest, largest and random significands.
TEST(NumberText, EveryBinaryExponent) {
  std::mt19937_64 gen(2024);
  constexpr std::uint64_t significand = (std::uint64_t{1} << 52) - 1;
  mismatch_count mismatches;
  for (std::uint64_t biased = 0; biased < 2047; ++biased)
    for (int i = 0; i < 400; ++i) {
      const std::uint64_t bits = i == 0 ? 0 : i == 1 ? significand : i == 2 ? 1 : gen() & significand;
      for (std::uint64_t sign : {std::uint64_t{0}, std::uint64_t{1} << 63})
        mismatches.check(std::bit_cast<double>(sign | biased << 52 | bits));
    }
  EXPECT_EQ(mismatches.count(), 0);
}

// The doubles nearest to a 9-digit decimal, to a midpoint between two of
// them and to 10^k and 10^k less half a unit of the ninth digit, and
// their neighbours: where the ninth digit, the decimal exponent or the
// form changes, in every decade a double reaches.
TEST(NumberText, DecimalEdgesInEveryDecade) {
  std::mt19937_64 gen(4242);
  std::uniform_int_distribution<std::int64_t> digits(100'000'000, 999'999'999);
  mismatch_count mismatches;
  for (int decade = -324; decade <= 308; ++decade)
    for (int i = 0; i < 20; ++i) {
      const std::int64_t d = digits(gen);
      for (std::int64_t tenths : {d * 10, d * 10 + 5, std::int64_t{1'000'000'000}, std::int64_t{9'999'999'995}}) {
        const std::string text = std::to_string(tenths) + "e" + std::to_string(decade - 9);
        double v = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        for (double near : {v, std::nextafter(v, 0.0), std::nextafter(v, HUGE_VAL), -v})
          mismatches.check(near);
      }
    }
  EXPECT_EQ(mismatches.count(), 0);
}

// Frequencies, response parts, amplitudes and phases: magnitudes from 1e-30
// to 1e30 with random mantissas, and the same values rounded to float,
// whose short binary fractions often sit near a decimal rounding edge.
TEST(NumberText, ValuesOfTheWrittenSizes) {
  std::mt19937_64 gen(777);
  std::uniform_real_distribution<double> decade(-30.0, 30.0);
  mismatch_count mismatches;
  for (int i = 0; i < 1'000'000; ++i) {
    const double v = std::pow(10.0, decade(gen)) * (gen() % 2 ? 1.0 : -1.0);
    mismatches.check(v);
    mismatches.check(static_cast<double>(static_cast<float>(v)));
  }
  EXPECT_EQ(mismatches.count(), 0);
}

// d.dddddddd5 * 10^e exactly: integers, and integers times powers of two,
// whose 9-digit rounding is a tie the conversion settles by the exact value.
TEST(NumberText, ExactHalfwayValues) {
  std::mt19937_64 gen(99);
  std::uniform_int_distribution<std::int64_t> digits(100'000'000, 999'999'999);
  mismatch_count mismatches;
  for (int i = 0; i < 200'000; ++i) {
    const double tie = static_cast<double>(digits(gen) * 10 + 5);
    for (double scale : {1.0, 0.5, 0.25, 0x1p-10, 1024.0, 0x1p40})
      mismatches.check(tie * scale);
  }
  EXPECT_EQ(mismatches.count(), 0);
}

}  // namespace
