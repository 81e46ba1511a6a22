// The one free-form grammar: lines, items, integers and reals, as the
// dialogue, the event list and the response spectrum copy all read them.
#include "freeform/grammar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// An empty item marks the end of the line. The position is carried from call to call, so each call
// goes on where the last one stopped.
std::vector<std::string> items_of(std::string_view line) {
  std::vector<std::string> items;
  std::size_t pos = 0;
  for (std::string_view item = freeform::next_item(line, pos); !item.empty();
       item = freeform::next_item(line, pos))
    items.emplace_back(item);
  return items;
}

TEST(Grammar, AnyRunOfBlanksTabsCommasAndCarriageReturnsSeparatesItems) {
  EXPECT_EQ(items_of("  1,,2\t ,3,\r"), (std::vector<std::string>{"1", "2", "3"}));
  // A line of nothing but separators has no items, not empty ones between the commas.
  EXPECT_EQ(items_of(",, \t"), std::vector<std::string>{});
  EXPECT_EQ(items_of("1.5D3;x"), std::vector<std::string>{"1.5D3;x"});
}

TEST(Grammar, LinesEndAtLineFeedsWithoutTheirCarriageReturn) {
  const std::string_view text = "a b\r\n\nc";
  std::size_t pos = 0;
  EXPECT_EQ(freeform::next_line(text, pos), "a b");
  EXPECT_EQ(freeform::next_line(text, pos), "");
  EXPECT_EQ(freeform::next_line(text, pos), "c");
  // The last line has no line feed, and the position still ends beyond the size of the text, so
  // the text counts as used up.
  EXPECT_GT(pos, text.size());
}

TEST(Grammar, IntegersAreOneSignAndDigitsWithin32Bits) {
  struct Case {
    const char* item;
    bool ok;
    int value;
  } cases[] = {
      {"42", true, 42},           {"+7", true, 7},      {"-0012", true, -12},
      {"2147483647", true, 2147483647},                  {"2147483648", false, 0},
      {"+-1", false, 0},          {"-+1", false, 0},    {"+", false, 0},
      {"", false, 0},             {"1e3", false, 0},    {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    // The value -99 is a marker: a refused item must leave the caller's variable as it was, which
    // the second check below tests.
    int value = -99;
    EXPECT_EQ(freeform::parse_int(c.item, value), c.ok) << c.item;
    EXPECT_EQ(value, c.ok ? c.value : -99) << c.item;
  }
}

// A number too large for a float is read as infinity and one too small as zero; neither counts as
// a failure. Thus 3.4028236e38, just above the largest float, gives infinity, while 1e-45 still
// gives the smallest subnormal one.
TEST(Grammar, RealsTakeEAndDExponentsAndRoundToTheNearestFloat) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* item;
    float value;
  } cases[] = {
      {"5", 5.0f},           {"5.", 5.0f},          {".5", 0.5f},
      {"+4.0D1", 40.0f},     {"-5d-1", -0.5f},      {"1.0E+00", 1.0f},
      {"0.1", 0.1f},         {"3.4028236e38", inf},  {"-1e50", -inf},
      {"1e-50", 0.0f},       {"1e-45", 1e-45f},     {"Infinity", inf},
  };
  for (const Case& c : cases) {
    float value = -99.0f;
    ASSERT_TRUE(freeform::parse_real(c.item, value)) << c.item;
    EXPECT_EQ(value, c.value) << c.item;
  }
  float nan = 0.0f;
  ASSERT_TRUE(freeform::parse_real("nan", nan));
  // Not-a-number is unequal to itself, so it cannot stand in the table above, which compares with
  // equality.
  EXPECT_TRUE(std::isnan(nan));

  // The whole item has to be a number: "1e" lacks its exponent digits, and "nand" goes on after a
  // readable start.
  for (const char* item : {"", "+", "-", "+-1", "++1", "1.2.3", "1e", "1d", "0x10", "1,5", "e5", "nand"}) {
    float value = -99.0f;
    EXPECT_FALSE(freeform::parse_real(item, value)) << item;
    EXPECT_EQ(value, -99.0f) << item;
  }
}

TEST(Grammar, ARecordIsTheFirstItemsOfOneLine) {
  float v[3] = {};
  // The third real is followed by more words on the line, which do not spoil the record.
  EXPECT_TRUE(freeform::parse_reals("0, 1.5\t-2.5D0 and more", v, 3));
  EXPECT_EQ(v[1], 1.5f);
  EXPECT_EQ(v[2], -2.5f);
  // Two items are too few for three reals, and in the next line the middle item cannot be read;
  // both refuse the record.
  EXPECT_FALSE(freeform::parse_reals("0 1.5", v, 3));
  EXPECT_FALSE(freeform::parse_reals("0 x 2", v, 3));
}

// A record reads each of its items as parse_real reads it alone, whether
// the item is a plain number or one of the rarer forms.
TEST(Grammar, ARecordReadsEachItemAsParseRealDoes) {
  // Plain, rare and unreadable forms are all paired with one another: 21 first items, 21 second
  // items and 3 separators give 1323 lines.
  const char* items[] = {"0",       "-0",     "1.5",     "+2.5",   "4.0D1",   "-5d-1", "3.4028236e38",
                         "-1e50",   "1e-50",  "1e-45",   "inf",    "-Infinity", "nan", "9.53674316e-06",
                         "1.5D3;x", "1e",     "nan(",    "infinit", "0x10",    "++1",  "1.2.3"};
  for (const char* first : items) {
    for (const char* second : items) {
      for (const char* separators : {" ", ",\t", " ,\r"}) {
        const std::string line = std::string(first) + separators + second + separators;
        float expected[2] = {-99.0f, -99.0f};
        // If the first item fails the second is not parsed, which does no harm because the values
        // are compared only when both were read.
        const bool ok = freeform::parse_real(first, expected[0]) && freeform::parse_real(second, expected[1]);
        float read[2] = {-99.0f, -99.0f};
        ASSERT_EQ(freeform::parse_reals(line, read, 2), ok) << line;
        if (ok) {
          // Comparing bytes tells -0 from 0 and lets not-a-number match itself; an equality test
          // would do neither.
          EXPECT_EQ(std::memcmp(read, expected, sizeof read), 0) << line;
        }
      }
    }
  }
}

}  // namespace
