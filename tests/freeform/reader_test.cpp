/*
 * Reads values one after another from a text: each read skips separators and line ends, takes one
 * item, and reports by its status whether it gave a value, met an unreadable item or found the
 * input used up. The reader keeps its position between calls, so results depend on the order of
 * the reads, and ending a read moves on to the next line.
 */
#include <gtest/gtest.h>

#include "freeform/input.h"

namespace {

using freeform::read_status;

TEST(ValueReader, ValuesSeparatedByBlanksCommasTabsAndLineEnds) {
  auto r = freeform::text_reader("  1, 2.5\t-3\n\n4e1 ,5\n");
  int i = 0;
  float f = 0;
  ASSERT_EQ(r.read_int(i), read_status::ok);
  EXPECT_EQ(i, 1);
  ASSERT_EQ(r.read_real(f), read_status::ok);
  EXPECT_EQ(f, 2.5f);
  ASSERT_EQ(r.read_int(i), read_status::ok);
  EXPECT_EQ(i, -3);
  ASSERT_EQ(r.read_real(f), read_status::ok);
  EXPECT_EQ(f, 40.0f);
  ASSERT_EQ(r.read_int(i), read_status::ok);
  EXPECT_EQ(i, 5);
  EXPECT_EQ(r.read_int(i), read_status::end_of_input);
}

TEST(ValueReader, IntegersRefuseFractionsAndTrailingCharacters) {
  for (const char* text : {"2.5", "2x", "x", "1e3", "--1"}) {
    auto r = freeform::text_reader(text);
    int i = 0;
    EXPECT_EQ(r.read_int(i), read_status::bad_value) << text;
    // The reader reports the whole item: for "2.5" it is not just the part after the 2, where an
    // integer would stop.
    EXPECT_EQ(r.bad_item(), text);
  }
}

TEST(ValueReader, RealsTakeIntegersPointsAndFortranExponents) {
  struct Case {
    const char* text;
    float value;
  } cases[] = {{"5", 5.0f}, {"5.", 5.0f}, {".5", 0.5f}, {"1.5d3", 1500.0f}, {"-2E-2", -0.02f}};
  for (const auto& c : cases) {
    auto r = freeform::text_reader(c.text);
    float f = 0;
    ASSERT_EQ(r.read_real(f), read_status::ok) << c.text;
    EXPECT_EQ(f, c.value) << c.text;
  }
  auto bad = freeform::text_reader("1.2.3");
  float f = 0;
  EXPECT_EQ(bad.read_real(f), read_status::bad_value);
}

TEST(ValueReader, EndOfReadDiscardsTheRestOfTheLine) {
  auto r = freeform::text_reader("1 2 3\n4\n");
  int i = 0;
  r.read_int(i);
  // Without this call the next read would give 2, the second item of the same line.
  r.end_read();
  r.read_int(i);
  EXPECT_EQ(i, 4);
}

TEST(ValueReader, CarriageReturnsAreLineEnds) {
  auto r = freeform::text_reader("7\r\n8\r\n");
  int a = 0, b = 0;
  EXPECT_EQ(r.read_int(a), read_status::ok);
  EXPECT_EQ(r.read_int(b), read_status::ok);
  // One number checks both values and their order: 7 * 10 + 8 is 78.
  EXPECT_EQ(a * 10 + b, 78);
}

}  // namespace
