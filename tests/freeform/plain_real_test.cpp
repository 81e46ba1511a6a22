// The plain shape of a real must round exactly as std::from_chars does, or
// leave the text to it.
#include "freeform/plain_real.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace {

// The plain path agrees with from_chars wherever it reads the text; true
// when it read it.
bool agrees_with_from_chars(const std::string& text) {
  const char* end = text.data() + text.size();
  float plain = 0.0f;
  const char* stop = freeform::parse_plain_real(text.data(), end, plain);
  if (stop == nullptr) return false;
  float general = 0.0f;
  const auto [general_stop, ec] = std::from_chars(text.data(), end, general);
  EXPECT_EQ(ec, std::errc()) << text;
  EXPECT_EQ(stop, general_stop) << text;
  EXPECT_EQ(std::bit_cast<std::uint32_t>(plain), std::bit_cast<std::uint32_t>(general)) << text;
  return true;
}

TEST(PlainReal, ReadsTheCommonShapesAsFromCharsDoes) {
  for (const char* text : {"0", "-0", "0.0", "-0.000", "5.", ".5", "-.5e-3", "1e5", "1E+5", "2.5e-08", "00012.50",
                           "0.00219345093", "1.30110809e+09", "-39700.3938", "9.53674316e-06", "123456789012345",
                           "1.17549435e-14", "0e999", "0x1p3", "12345678", "12345678.9", "-1234567.8e3 1", "0.12345678901234", "7 8", "1.5D3", "1e5x"})
    EXPECT_TRUE(agrees_with_from_chars(text)) << text;
}

TEST(PlainReal, LeavesOtherShapesAndDoubtfulRoundingsToTheGeneralConversion) {
  for (const char* text : {"", "-", ".", "+1", "1e", "1e+", "inf", "nan", "1234567890123456",
                           "1e-40", "3.40282346e38", "3.5e38", "1e23", "1e-23", "1e99999",
                           // exactly halfway between two floats: 2^24 + 1, 2^-20 * (2^24 + 1)
                           "16777217", "16.000000953674316"})
    EXPECT_FALSE(agrees_with_from_chars(text)) << text;
}

// Numbers as evalresp writes them: 9 significant digits over the magnitudes
// a response takes.
TEST(PlainReal, NineDigitNumbersOfEveryMagnitudeRoundAsFromChars) {
  std::mt19937_64 random(20260101);
  std::uniform_real_distribution<double> exponent(-12.0, 12.0);
  int read = 0;
  for (int i = 0; i < 200000; ++i) {
    const double value = std::pow(10.0, exponent(random)) * (random() % 2 ? 1.0 : -1.0);
    char text[40];
    std::snprintf(text, sizeof text, i % 2 ? "%.9g" : "%.8e", value);
    // Alone, and with the rest of a record behind it.
    read += agrees_with_from_chars(text);
    agrees_with_from_chars(std::string(text) + " 12345678 -0.5");
  }
  EXPECT_GT(read, 199000);
}

}  // namespace
