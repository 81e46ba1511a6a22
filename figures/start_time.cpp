/*
 * Turns a year, a day of the year and a clock time into a calendar date, moved on by an offset in
 * seconds. Fields are checked first, then everything is summed in whole milliseconds, and the sum
 * is split again into date and time of day.
 */
#include "figures/start_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace figures {
namespace {

// Second 60 is let through for leap seconds, and the sum carries it into the next minute.
bool plausible(const reference_time& r) {
  return r.year >= 1000 && r.year <= 9999 && r.day_of_year >= 1 && r.day_of_year <= 366 &&
         r.hour >= 0 && r.hour <= 23 && r.minute >= 0 && r.minute <= 59 && r.second >= 0 &&
         r.second <= 60 && r.millisecond >= 0 && r.millisecond <= 999;
}

}  // namespace

std::optional<std::string> start_time_text(const reference_time& r, double offset) {
  using namespace std::chrono;
  // A century either way is far beyond any record, and keeps the sum exact.
  constexpr double longest_offset = 100.0 * 366 * 86400;
  if (!plausible(r) || !std::isfinite(offset) || std::fabs(offset) > longest_offset)
    return std::nullopt;
  // Day 144 of 2013 is 1 January plus 143 days, which is 24 May.
  sys_days first_day = sys_days(year{r.year} / January / 1) + days{r.day_of_year - 1};
  auto at = time_point_cast<milliseconds>(first_day) + hours{r.hour} + minutes{r.minute} +
            seconds{r.second} + milliseconds{r.millisecond} +
            milliseconds{static_cast<long long>(std::llround(offset * 1000.0))};
  // Rounding down rather than towards zero keeps the time of day non-negative for dates before
  // 1970.
  sys_days day = floor<days>(at);
  year_month_day date{day};
  auto in_day = at - day;
  long long ms = in_day.count();
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld.%03lld",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                ms % 1000);
  return std::string(text);
}

}  // namespace figures
