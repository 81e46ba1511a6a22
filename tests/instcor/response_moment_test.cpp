// The first sample's moment as the response is chosen by: reference time
// plus B, carried over days and years, to the tenth of a millisecond.
#include "instcor/response_moment.h"

#include <gtest/gtest.h>

namespace {

TEST(ResponseMoment, ReferenceTimePlusBeginCarriedOverDaysAndYears) {
  struct Case {
    instcor::first_sample_time time;
    int year, jday;
    const char* clock;
  } cases[] = {
      {{2020, 123, 1, 2, 3, 4, 12.5f}, 2020, 123, "01:02:15.5040"},
      {{2020, 123, 11, 59, 0, 0, 180.0f}, 2020, 123, "12:02:00"},
      {{2020, 366, 23, 59, 59, 0, 2.0f}, 2021, 1, "00:00:01"},
      {{2021, 1, 0, 0, 1, 0, -2.0f}, 2020, 366, "23:59:59"},
      {{2019, 365, 23, 59, 59, 999, 0.00096f}, 2020, 1, "00:00:00"},
      // An unset part of the reference time counts as nought.
      {{2013, 144, -12345, -12345, -12345, -12345, 0.0195f}, 2013, 144, "00:00:00.0195"},
  };
  for (const Case& c : cases) {
    const instcor::response_moment m = instcor::moment_of(c.time);
    EXPECT_EQ(m.year, c.year) << c.clock;
    EXPECT_EQ(m.jday, c.jday) << c.clock;
    EXPECT_EQ(m.time_of_day, c.clock);
    const auto epoch = m.epoch();
    EXPECT_EQ(epoch.year, c.year);
    EXPECT_EQ(epoch.day, c.jday);
  }
  EXPECT_EQ(instcor::moment_of({2020, 123, 6, 0, 0, 0, 0.0f}).epoch().seconds, 21600.0);
}

}  // namespace
