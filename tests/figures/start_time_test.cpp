/*
 * Checks the text for the time of a trace's first sample, and the title and time axis that go with
 * it. The text is optional: a reference that is no calendar time, or an offset too large, gives
 * nullopt. The axis counts from the origin if there is one, else from the start, and without a
 * reference time it keeps the offset it was given.
 */
#include "figures/start_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "figures/title.h"

namespace {

using figures::reference_time;
using figures::start_time_text;

TEST(start_time, IsTheReferenceTimeMovedOnByTheFirstSample) {
  struct row {
    reference_time reference;
    double offset;
    const char* text;
  };
  // The second number is the day of the year. Row one rounds to the millisecond: 9.019 + 0.000538
  // = 9.019538 gives 09.020. Day 60 of 2016 is 29 February, so two days on is 2 March.
  const row rows[] = {
      {{2013, 144, 5, 40, 9, 19}, 0.000538, "2013-05-24 05:40:09.020"},
      {{2012, 366, 23, 59, 59, 999}, 0.002, "2013-01-01 00:00:00.001"},
      {{2013, 1, 0, 0, 0, 0}, -1.5, "2012-12-31 23:59:58.500"},
      {{2016, 60, 12, 0, 0, 0}, 86400.0 * 2, "2016-03-02 12:00:00.000"},
  };
  for (const row& r : rows) EXPECT_EQ(start_time_text(r.reference, r.offset), r.text) << r.text;
}

TEST(start_time, IsLeftOutWhenTheReferenceCannotBeATime) {
  EXPECT_EQ(start_time_text({2013, 0, 0, 0, 0, 0}, 0), std::nullopt);
  EXPECT_EQ(start_time_text({2013, 1, 24, 0, 0, 0}, 0), std::nullopt);
  EXPECT_EQ(start_time_text({2013, 1, 0, 0, 0, 0}, 1e30), std::nullopt);
}

TEST(figure_title, NamesTheChannelAndItsStartOrFallsBackToTheFileName) {
  figures::trace_identity id;
  id.network = "IU";
  id.station = "COLA";
  id.location = "00";
  id.channel = "BHZ";
  id.reference = reference_time{2013, 144, 5, 40, 9, 19};
  EXPECT_EQ(figures::figure_title(id, 0.0, "a.sac"), "IU.COLA.00.BHZ — 2013-05-24 05:40:09.019 UTC");
  EXPECT_EQ(figures::time_axis_for(id, 12.5).first_x, 0.0);
  // With an origin the axis counts from it, the reference time or not.
  id.origin = 20.0;
  figures::time_axis since_origin = figures::time_axis_for(id, 12.5);
  // 12.5 - 20 = -7.5: this trace starts before its origin.
  EXPECT_EQ(since_origin.first_x, -7.5);
  EXPECT_EQ(since_origin.label, "Time since origin (s)");

  figures::trace_identity bare{};
  EXPECT_EQ(figures::figure_title(bare, 0.0, "a.sac"), "a.sac");
  figures::time_axis time = figures::time_axis_for(bare, 12.5);
  EXPECT_EQ(time.first_x, 12.5);
  EXPECT_EQ(time.label, "Time (s)");
}

}  // namespace
