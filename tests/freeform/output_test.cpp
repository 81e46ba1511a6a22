/*
 * Fixes the exact text of the program's output: reals in the shortest digits that read back to the
 * same float, lines that start with a blank and end with a line feed, and texts cut or padded to a
 * set width. Lines are put together from the other two, so their reals keep the point and their
 * fixed texts keep the padding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "freeform/output.h"

namespace {

TEST(FormatReal, ShortestFormThatReadsBackWithAPointOrExponent) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {24.75f, "24.75"},   {10.0f, "10.0"},    {-12345.0f, "-12345.0"}, {1e-9f, "1e-09"},
      {0.0f, "0.0"},       {0.1f, "0.1"},      {1e9f, "1e+09"},         {3.14159f, "3.14159"},
      {-279.981f, "-279.981"}, {6.2831859f, "6.283186"},
  };
  // Ten is written 10.0 so that it still looks like a real, and 6.2831859 needs just seven digits,
  // 6.283186, to be told from its neighbours.
  for (const auto& c : cases) EXPECT_EQ(freeform::format_real(c.value), c.text) << c.value;
}

TEST(FormatReal, EveryFormReadsBackToTheSameFloat) {
  for (float v : {1.0f / 3.0f, 123456.789f, -0.000123f, 7.0e30f, 1.17549435e-38f}) {
    EXPECT_EQ(std::strtof(freeform::format_real(v).c_str(), nullptr), v);
  }
}

TEST(FormatLine, LeadingBlankTextsAtFullWidthNumbersSetOffByOneBlank) {
  EXPECT_EQ(freeform::format_line(), " \n");
  EXPECT_EQ(freeform::format_line("instcor:"), " instcor:\n");
  EXPECT_EQ(freeform::format_line(1), " 1\n");
  EXPECT_EQ(freeform::format_line(2013, 144, 5, 40, 9, 19), " 2013 144 5 40 9 19\n");
  EXPECT_EQ(freeform::format_line("error=", 1), " error= 1\n");
  // Numbers are set off by a blank on both sides, and this adds to the blanks inside the texts,
  // hence two around 0.5.
  EXPECT_EQ(freeform::format_line("clean filter between ", 0.5f, " and ", 10.0f, " Hz"),
            " clean filter between  0.5  and  10.0  Hz\n");
  freeform::fixed_text<8> station("ANMO");
  freeform::fixed_text<5> lookup("ANMO");
  // Two texts get no blank between them: the four after the first ANMO are its own padding to
  // eight characters.
  EXPECT_EQ(freeform::format_line(station, lookup), " ANMO    ANMO \n");
  EXPECT_EQ(freeform::format_line("xlim ", 0.25f, 12.5f), " xlim  0.25 12.5\n");
}

TEST(FixedText, CutsLongValuesPadsShortOnesAndTrimsForNames) {
  freeform::fixed_text<4> cut("ABCDEFG");
  EXPECT_EQ(cut.view(), "ABCD");
  freeform::fixed_text<6> padded("ab");
  EXPECT_EQ(padded.view(), "ab    ");
  EXPECT_EQ(padded.trimmed(), "ab");
  freeform::fixed_text<6> inner("a b");
  EXPECT_EQ(inner.trimmed(), "a b");
  EXPECT_EQ(freeform::fixed_text<3>().trimmed(), "");
}

}  // namespace
