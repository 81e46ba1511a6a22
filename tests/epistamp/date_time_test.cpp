#include "epistamp/date_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "epistamp/event.h"
#include "epistamp/origin_time.h"

namespace {

using epistamp::date_time;

struct jul_case {
  int year, month, day, jday;
};

TEST(Jul, DayOfYearFromCalendarDate) {
  // In this order: a common year after a leap year shows that February is
  // set afresh by every call.
  const jul_case cases[] = {
      {2000, 3, 1, 61},    {1999, 3, 1, 60},    {1900, 3, 1, 61},  // 1900 counts as leap
      {2004, 12, 31, 366}, {2003, 12, 31, 365}, {2013, 5, 24, 144},
      {2005, 1, 17, 17},   {2005, 0, 9, 9},     {2005, -3, 9, 9},  // month 1 or less: the day
      {2005, 2, 31, 62},                                           // days are not checked
      {2005, 13, 1, 366},  {2004, 13, 1, 367},                     // 13 adds the whole year
      {2005, 99, 1, 366},                                          // never past December
  };
  for (const jul_case& c : cases) {
    int jday = 0;
    epistamp::jul(c.year, c.month, c.day, jday);
    EXPECT_EQ(jday, c.jday) << c.year << "-" << c.month << "-" << c.day;
  }
}

struct ddttm_case {
  date_time t1, t2;
  float dt;
};

TEST(Ddttm, DifferenceInSecondsOfOneYear) {
  const ddttm_case cases[] = {
      {{2004, 100, 12, 30, 15, 250}, {2004, 100, 12, 29, 50, 500}, 24.75f},
      {{2004, 100, 10, 0, 0, 0}, {2004, 100, 9, 59, 50, 0}, 10.0f},
      {{2004, 100, 9, 59, 50, 0}, {2004, 100, 10, 0, 0, 0}, -10.0f},
      // At one day apart the step of a float is 1/128 s: the millisecond is lost.
      {{2004, 101, 0, 0, 0, 1}, {2004, 100, 0, 0, 0, 0}, 86400.0f},
      // 1000 milliseconds simply count as one more second.
      {{2004, 100, 0, 0, 13, 0}, {2004, 100, 0, 0, 12, 1000}, 0.0f},
      // The example trace against its event: 9.019 s - 49 s - 4 min.
      {{2013, 144, 5, 40, 9, 19}, {2013, 144, 5, 44, 49, 0}, -279.981f},
      // A header hour far out of range is subtracted without overflow.
      {{2004, 100, -2147483647 - 1, 0, 0, 0}, {2004, 100, 1, 0, 0, 0}, -7730941132800.0f},
  };
  for (const ddttm_case& c : cases) {
    float dt = -1.0f;
    testing::internal::CaptureStdout();
    epistamp::ddttm(c.t1, c.t2, dt);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(dt, c.dt) << c.t1[1] << " " << c.t1[2] << ":" << c.t1[3] << ":" << c.t1[4];
  }
}

TEST(Ddttm, UnequalYearsGiveMessageAndZero) {
  const ddttm_case cases[] = {
      {{2005, 1, 0, 0, 1, 0}, {2004, 366, 23, 59, 59, 0}, 0.0f},
      {{-12345, -12345, -12345, -12345, -12345, -12345}, {2004, 100, 0, 0, 0, 0}, 0.0f},
  };
  for (const ddttm_case& c : cases) {
    float dt = -1.0f;
    testing::internal::CaptureStdout();
    epistamp::ddttm(c.t1, c.t2, dt);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " ERROR: unequal years\n");
    EXPECT_EQ(dt, 0.0f);
  }
}

TEST(DifferenceWithinAYear, CountsTheDaysAcrossNewYear) {
  const ddttm_case cases[] = {
      {{2005, 1, 0, 0, 1, 0}, {2004, 366, 23, 59, 59, 0}, 2.0f},
      {{2013, 365, 23, 50, 0, 0}, {2014, 1, 0, 5, 0, 0}, -900.0f},
      // 2004 is a leap year: 1 January 2005 is 366 days after 1 January 2004.
      {{2005, 1, 0, 0, 0, 0}, {2004, 1, 0, 0, 0, 0}, 31622400.0f},
      {{2004, 1, 0, 0, 0, 0}, {2005, 1, 0, 0, 0, 0}, -31622400.0f},
      // Within one year exactly as ddttm.
      {{2004, 100, 12, 30, 15, 250}, {2004, 100, 12, 29, 50, 500}, 24.75f},
      {{2004, 100, -2147483647 - 1, 0, 0, 0}, {2004, 100, 1, 0, 0, 0}, -7730941132800.0f},
  };
  for (const ddttm_case& c : cases) {
    testing::internal::CaptureStdout();
    const std::optional<float> dt = epistamp::difference_within_a_year(c.t1, c.t2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(dt.has_value()) << c.t1[0] << " " << c.t1[1];
    EXPECT_EQ(*dt, c.dt) << c.t1[0] << " " << c.t1[1];
  }
}

TEST(DifferenceWithinAYear, NothingForTimesFartherApart) {
  const std::pair<epistamp::date_time, epistamp::date_time> cases[] = {
      {{2005, 2, 0, 0, 0, 0}, {2004, 1, 0, 0, 0, 0}},
      {{2004, 1, 0, 0, 0, 0}, {2005, 1, 0, 0, 0, 1}},
      {{95, 100, 0, 0, 0, 0}, {1995, 100, 0, 0, 0, 0}},
      {{-12345, -12345, -12345, -12345, -12345, -12345}, {2004, 100, 0, 0, 0, 0}},
      {{2147483647, 1, 0, 0, 0, 0}, {-2147483647 - 1, 1, 0, 0, 0, 0}},
  };
  for (const auto& [t1, t2] : cases)
    EXPECT_FALSE(epistamp::difference_within_a_year(t1, t2).has_value()) << t1[0] << " " << t2[0];
}

struct origin_case {
  float seconds;
  int whole, msec;
};

TEST(OriginTime, SecondsSplitIntoWholeSecondsAndMilliseconds) {
  const origin_case cases[] = {
      {49.0f, 49, 0},   {15.25f, 15, 250},  {9.019f, 9, 19},
      {12.9996f, 12, 1000},  // rounds up to 1000 ms, no carry into the seconds
      {59.9994f, 59, 999},   {-1.25f, -1, -250},
      // The product 0.49999997 is below one half: 0 ms, on either side of zero.
      {0.0004999999655f, 0, 0}, {-0.0004999999655f, 0, 0},
  };
  for (const origin_case& c : cases) {
    epistamp::event_record event;
    event.year = 2004;
    event.jday = 100;
    event.hour = 12;
    event.minute = 30;
    event.seconds = c.seconds;
    const date_time expected{2004, 100, 12, 30, c.whole, c.msec};
    EXPECT_EQ(epistamp::origin_time_of(event), expected) << c.seconds;
  }
}

}  // namespace
