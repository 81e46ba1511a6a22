/*
 * Feeds eqinfo text from memory to read_eqinfo and checks either the whole event record or the
 * exact problem text. Rows are largely made from one good line by overwriting chosen columns, so a
 * row shows the effect of the field it changes. The record and the problem string are made anew
 * for every row, so nothing read from one line can hide a value missing from the next.
 */
#include "epistamp/eqinfo_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/epistamp/event_printer.h"

namespace {

using epistamp::event_record;

// The example event, columns 1 to 60.
const std::string okhotsk = "13/05/24 05:44:49.  5489N  15322E  5981  83MwSEA OF OKHOTSK";

// The line with text put in from a column counted from 1.
std::string at(std::string line, int column, const std::string& text) {
  // Overwrites as many characters as text has, so the columns after it keep their places: column
  // 25 is index 24, where "S" takes the place of the N. A text of another width than its field
  // would spill into the next field or leave old characters behind.
  return line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
}

// One line and the values it must give. The four magnitudes stand in the order mb, ms, ml, mw; the
// type in columns 44-45 decides which one is filled, and the others stay 0.
struct eqinfo_case {
  const char* what;
  std::string line;
  int year, month, day, jday, hour, minute;
  float seconds, latitude, longitude, depth, mb, ms, ml, mw;
};

TEST(Eqinfo, FixedColumns) {
  // Numbers without a point get implied decimals: "  5489" is 54.89, "  5981" is 598.1 and "  83"
  // is 8.3, while a written point wins, as in "35.125". Blanks are dropped before that, so " 5
  // 489" is also 54.89. Only capital S and W turn the sign. The day of the year is worked out from
  // the date: 24 May 2013 is 31+28+31+30+24 = 144.
  const eqinfo_case cases[] = {
      {"example", okhotsk, 2013, 5, 24, 144, 5, 44, 49.0f, 54.89f, 153.22f, 598.1f, 0, 0, 0, 8.3f},
      {"59 is 2059", at(okhotsk, 1, "59/03/01"), 2059, 3, 1, 60, 5, 44, 49.0f, 54.89f, 153.22f,
       598.1f, 0, 0, 0, 8.3f},
      {"60 is 1960", at(okhotsk, 1, "60/03/01"), 1960, 3, 1, 61, 5, 44, 49.0f, 54.89f, 153.22f,
       598.1f, 0, 0, 0, 8.3f},
      {"00 is 2000", at(okhotsk, 1, "00/03/01"), 2000, 3, 1, 61, 5, 44, 49.0f, 54.89f, 153.22f,
       598.1f, 0, 0, 0, 8.3f},
      {"south and west", at(at(okhotsk, 25, "S"), 33, "W"), 2013, 5, 24, 144, 5, 44, 49.0f,
       -54.89f, -153.22f, 598.1f, 0, 0, 0, 8.3f},
      {"lower-case s and w", at(at(okhotsk, 25, "s"), 33, "w"), 2013, 5, 24, 144, 5, 44, 49.0f,
       54.89f, 153.22f, 598.1f, 0, 0, 0, 8.3f},
      {"Mb", at(okhotsk, 40, "  62Mb"), 2013, 5, 24, 144, 5, 44, 49.0f, 54.89f, 153.22f, 598.1f,
       6.2f, 0, 0, 0},
      {"Ms", at(okhotsk, 40, "  71Ms"), 2013, 5, 24, 144, 5, 44, 49.0f, 54.89f, 153.22f, 598.1f,
       0, 7.1f, 0, 0},
      {"Ml", at(okhotsk, 40, "  45Ml"), 2013, 5, 24, 144, 5, 44, 49.0f, 54.89f, 153.22f, 598.1f,
       0, 0, 4.5f, 0},
      {"type in capitals stores nothing", at(okhotsk, 44, "MW"), 2013, 5, 24, 144, 5, 44, 49.0f,
       54.89f, 153.22f, 598.1f, 0, 0, 0, 0},
      {"decimal points as written", at(at(at(okhotsk, 16, "4.5"), 19, "35.125"), 40, " 6.2"),
       2013, 5, 24, 144, 5, 44, 4.5f, 35.125f, 153.22f, 598.1f, 0, 0, 0, 6.2f},
      {"blanks inside fields are ignored", at(at(okhotsk, 19, " 5 489"), 34, " 59 81"), 2013, 5,
       24, 144, 5, 44, 49.0f, 54.89f, 153.22f, 598.1f, 0, 0, 0, 8.3f},
      {"fewer digits than decimals", at(okhotsk, 19, "     5"), 2013, 5, 24, 144, 5, 44, 49.0f,
       0.05f, 153.22f, 598.1f, 0, 0, 0, 8.3f},
      {"ends after the magnitude type", okhotsk.substr(0, 45), 2013, 5, 24, 144, 5, 44, 49.0f,
       54.89f, 153.22f, 598.1f, 0, 0, 0, 8.3f},
      {"only blanks", std::string(85, ' '), 2000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"empty first line", "\n" + okhotsk, 2000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"month 13 counts a whole year", at(okhotsk, 1, "13/13/02"), 2013, 13, 2, 367, 5, 44,
       49.0f, 54.89f, 153.22f, 598.1f, 0, 0, 0, 8.3f},
      {"second line ignored", okhotsk + "\r\nnot an event\n", 2013, 5, 24, 144, 5, 44, 49.0f,
       54.89f, 153.22f, 598.1f, 0, 0, 0, 8.3f},
  };
  for (const eqinfo_case& c : cases) {
    SCOPED_TRACE(c.what);
    event_record e;
    std::string problem;
    // A failed read ends the test here, because comparing a record that was not filled would only
    // add noise.
    ASSERT_TRUE(epistamp::read_eqinfo(c.line, e, problem)) << problem;
    event_record want;
    want.year = c.year;
    want.month = c.month;
    want.day = c.day;
    want.jday = c.jday;
    want.hour = c.hour;
    want.minute = c.minute;
    want.seconds = c.seconds;
    want.latitude = c.latitude;
    want.longitude = c.longitude;
    want.depth = c.depth;
    want.mb = c.mb;
    want.ms = c.ms;
    want.ml = c.ml;
    want.mw = c.mw;
    EXPECT_EQ(e, want);  // value3, value12 and value13 stay 0
  }
}

struct failure_case {
  std::string text;
  std::string problem;
};

TEST(Eqinfo, UnreadableLine) {
  // Only text with no bytes at all counts as empty; a blank first line is read as zeros in the
  // table above. Month 14 is readable but refused, whereas 13 is accepted there and counts as a
  // whole year.
  const failure_case cases[] = {
      {"", "\"eqinfo\" is empty"},
      {at(okhotsk, 1, "x3"), "cannot read columns 1-2 (year) of \"eqinfo\""},
      {at(okhotsk, 10, "5-"), "cannot read columns 10-11 (hour) of \"eqinfo\""},
      {at(okhotsk, 16, "4x."), "cannot read columns 16-18 (seconds) of \"eqinfo\""},
      {at(okhotsk, 26, "1.53.22"), "cannot read columns 26-32 (longitude) of \"eqinfo\""},
      {at(okhotsk, 40, "8.3e"), "cannot read columns 40-43 (magnitude) of \"eqinfo\""},
      {at(okhotsk, 4, "14"), "cannot use month 14 of \"eqinfo\""},
  };
  for (const failure_case& c : cases) {
    event_record e;
    std::string problem;
    EXPECT_FALSE(epistamp::read_eqinfo(c.text, e, problem)) << c.text;
    EXPECT_EQ(problem, c.problem);
  }
}

}  // namespace
