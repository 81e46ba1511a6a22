#pragma once
// Calendar dates as days of the year, and differences of date-times in
// seconds, carried in 32-bit floats.
#include <array>
#include <optional>

namespace epistamp {

// Year, day of year, hour, minute, second, millisecond: the order of the
// header fields NZYEAR .. NZMSEC.
using date_time = std::array<int, 6>;

// Day of year of a calendar date. Every year divisible by 4 is a leap year
// (right for 1901 to 2099). Month and day are not checked: a month of 1 or
// less gives the day itself, a month above 12 counts the whole year.
void jul(const int& year, const int& month, const int& day, int& jday);

// dt = t1 - t2 in seconds. Only date-times of one year are compared: for
// different years "ERROR: unequal years" goes to standard output and dt is
// 0.0.
void ddttm(const date_time& t1, const date_time& t2, float& dt);

// t1 - t2 in seconds, as ddttm computes it, also across New Year: the
// difference of days counts the days of the years between. Of different
// years, nothing when the two lie more than 366 days apart (a year read
// wrongly, or undefined). Nothing is written.
std::optional<float> difference_within_a_year(const date_time& t1, const date_time& t2);

}  // namespace epistamp
