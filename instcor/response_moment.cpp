/*
 * Turns a reference time plus an offset into a calendar day and a clock text, counting in whole
 * ticks of a ten-thousandth of a second. epoch parses that text again, so it sees the rounded
 * time.
 */
#include "instcor/response_moment.h"

#include <cmath>
#include <cstdio>

#include "standins/evalresp/resp_parser.h"
#include "standins/evalresp/response_index.h"

namespace instcor {

namespace {

constexpr long long ticks_per_second = 10000;
constexpr long long ticks_per_day = 86400 * ticks_per_second;

// An unset part of the reference time counts as nought.
int or_nought(int value) { return value == -12345 ? 0 : value; }

}  // namespace

standins::evalresp::epoch_time response_moment::epoch() const {
  return standins::evalresp::parse_epoch_time(std::to_string(year) + "," + std::to_string(jday) + "," +
                                              time_of_day);
}

response_moment moment_of(const first_sample_time& t) {
  const double seconds = 3600.0 * or_nought(t.hour) + 60.0 * or_nought(t.minute) + or_nought(t.second) +
                         or_nought(t.millisecond) / 1000.0 + static_cast<double>(t.begin);
  // Rounding comes before the split, so 59.99996 s carries into the next minute instead of showing
  // as 60 seconds.
  const long long ticks = std::llround(seconds * static_cast<double>(ticks_per_second));
  long long days = ticks / ticks_per_day;
  long long rest = ticks % ticks_per_day;
  // Division truncates toward zero: -1 tick gives day 0 and rest -1, corrected here to day -1 and
  // 23:59:59.9999.
  if (rest < 0) rest += ticks_per_day, --days;
  const standins::evalresp::epoch_time day =
      standins::evalresp::later_by({t.year, t.jday, 0.0}, static_cast<double>(days) * 86400.0);
  const long long whole = rest / ticks_per_second;
  char text[40];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  std::string clock = text;
  if (rest % ticks_per_second != 0) {
    // Four digits keep the leading noughts: 500 ticks are .0500.
    std::snprintf(text, sizeof text, ".%04lld", rest % ticks_per_second);
    clock += text;
  }
  return {day.year, day.day, clock};
}

}  // namespace instcor
