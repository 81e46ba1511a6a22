#pragma once
// The start time of a trace for a figure's title: the reference time of
// its header moved on by the time of its first sample.
#include <optional>
#include <string>

namespace figures {

struct reference_time {
  int year;
  int day_of_year;  // 1 for 1 January
  int hour;
  int minute;
  int second;
  int millisecond;
};

// "2013-05-24 05:40:09.019" for 2013, day 144, 05:40:09.019 and an offset
// of 0 s; offsets are rounded to the millisecond and may cross days and
// years. Nothing for a time that is out of range.
std::optional<std::string> start_time_text(const reference_time& reference, double offset);

}  // namespace figures
