/*
 * Feeds event.list text from memory to read_event_list, which takes fifteen values by position and
 * not by column. Good layouts must all give the one record built by listed_event; bad ones must
 * return false and name the first value that failed.
 */
#include "epistamp/event_list_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/epistamp/event_printer.h"

namespace {

using epistamp::event_record;

// Leaves ml and mw at their defaults, since none of the fifteen values supplies them.
event_record listed_event() {
  event_record e;
  e.latitude = -35.5f;
  e.longitude = -120.25f;
  e.value3 = 3.0f;
  e.depth = 10.5f;
  e.year = 2004;
  e.jday = 100;
  e.hour = 12;
  e.minute = 30;
  e.seconds = 15.25f;
  e.mb = 5.8f;
  e.ms = 6.1f;
  e.value12 = 12.0f;
  e.value13 = 13.0f;
  e.month = 4;
  e.day = 9;
  return e;
}

TEST(EventList, FifteenValuesInAnyLayout) {
  // Blanks, tabs, commas and line ends all separate values, and a real may be written 12, 12. or
  // 3.0. Reading stops after the fifteenth value, so trailing words do no harm.
  const std::string layouts[] = {
      "-35.5 -120.25 3 10.5 2004 100 12 30 15.25 5.8 6.1 12 13 4 9\n",
      "-35.5, -120.25, 3.0,\n10.5 2004 100 12 30\n  15.25 5.8 6.1 12. 13. 4 9",
      "-35.5 -120.25 3 10.5 2004 100 12 30 15.25 5.8 6.1 12 13 4 9\n"
      "1 2 3 4 1999 5 6 7 8 9 10 11 12 1 5\n",  // a second event is never looked at
      "-35.5\t-120.25 3 10.5 2004 100 12 30 15.25 5.8 6.1 12 13 4 9 trailing words\r\n",
  };
  for (const std::string& text : layouts) {
    event_record e;
    std::string problem;
    ASSERT_TRUE(epistamp::read_event_list(text, e, problem)) << text << problem;
    EXPECT_EQ(e, listed_event());
  }
}

// Unlike eqinfo, 95 does not become 1995, and day 400 is neither range-checked nor compared with
// the month and day.
TEST(EventList, YearAndDayTakenAsWritten) {
  event_record e;
  std::string problem;
  ASSERT_TRUE(epistamp::read_event_list("1 2 3 4 95 400 0 0 0 0 0 0 0 2 30", e, problem));
  EXPECT_EQ(e.year, 95);
  EXPECT_EQ(e.jday, 400);
  EXPECT_EQ(e.month, 2);
  EXPECT_EQ(e.day, 30);
}

struct failure_case {
  std::string text;
  std::string problem;
};

TEST(EventList, UnreadableValueIsNamed) {
  // A value that is missing is reported like one that is malformed, by its number. Integers refuse
  // a point, so 2004.0 fails as a year. "Cannot use" is for seconds that do parse but are no
  // usable number: 3e9 is above 2147483647, the largest 32-bit integer.
  const failure_case cases[] = {
      {"", "cannot read value 1 (latitude, a real number) of \"event.list\""},
      {"\n\n", "cannot read value 1 (latitude, a real number) of \"event.list\""},
      {"1 north 3", "cannot read value 2 (longitude, a real number) of \"event.list\""},
      {"1 2 3 4 2004.0 100 12 30 15 0 0 0 0 4 9",
       "cannot read value 5 (year, an integer) of \"event.list\""},
      {"1 2 3 4 2004 100 12 30 15 0 0 0 0 4",
       "cannot read value 15 (day of month, an integer) of \"event.list\""},
      {"1 2 3 4 2004 100 12 30 3e9 0 0 0 0 4 9", "cannot use value 9 (seconds) of \"event.list\""},
      {"1 2 3 4 2004 100 12 30 nan 0 0 0 0 4 9", "cannot use value 9 (seconds) of \"event.list\""},
  };
  for (const failure_case& c : cases) {
    event_record e;
    std::string problem;
    EXPECT_FALSE(epistamp::read_event_list(c.text, e, problem)) << c.text;
    EXPECT_EQ(problem, c.problem);
  }
}

}  // namespace
