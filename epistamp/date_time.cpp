#include "epistamp/date_time.h"

#include <cmath>

#include "freeform/output.h"

namespace epistamp {

namespace {
constexpr std::array<int, 12> common_year_months = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Every year divisible by 4 has a 29 February.
int days_in_month(int month, int year) {
  if (month == 2 && year % 4 == 0) return 29;
  return common_year_months[static_cast<std::size_t>(month - 1)];
}

// A difference of whole fields as a float; taken in 64 bits so that the
// fields of any header can be subtracted without overflow.
float difference(int a, int b) {
  return static_cast<float>(static_cast<long long>(a) - static_cast<long long>(b));
}
// Days from a fixed day to the first of January of the year, with the leap
// rule of jul; floor divisions, so that years before it count too.
long long days_before(long long year) {
  const long long leap_years_before = year > 0 ? (year + 3) / 4 : year / 4;
  return 365 * year + leap_years_before;
}

float seconds_of(const date_time& t) {
  return static_cast<float>(t[4]) + 0.001f * static_cast<float>(t[5]);
}

// t1 - t2 in the order of ddttm, for a given difference of days.
float difference_for_days(const date_time& t1, const date_time& t2, long long days) {
  float dt = seconds_of(t1) - seconds_of(t2);
  dt = dt + 60.0f * difference(t1[3], t2[3]);
  dt = dt + 3600.0f * difference(t1[2], t2[2]);
  dt = dt + 86400.0f * static_cast<float>(days);
  return dt;
}

}  // namespace

void jul(const int& year, const int& month, const int& day, int& jday) {
  jday = day;
  for (int m = 1; m < month && m <= 12; ++m) jday += days_in_month(m, year);
}

void ddttm(const date_time& t1, const date_time& t2, float& dt) {
  if (t1[0] != t2[0]) {
    freeform::say("ERROR: unequal years");
    dt = 0.0f;
    return;
  }
  dt = difference_for_days(t1, t2, static_cast<long long>(t1[1]) - t2[1]);
}

std::optional<float> difference_within_a_year(const date_time& t1, const date_time& t2) {
  if (t1[0] == t2[0]) return difference_for_days(t1, t2, static_cast<long long>(t1[1]) - t2[1]);
  const long long days = days_before(t1[0]) + t1[1] - (days_before(t2[0]) + t2[1]);
  const double seconds = 86400.0 * static_cast<double>(days) +
                         3600.0 * (static_cast<double>(t1[2]) - t2[2]) +
                         60.0 * (static_cast<double>(t1[3]) - t2[3]) +
                         (static_cast<double>(t1[4]) - t2[4]) +
                         0.001 * (static_cast<double>(t1[5]) - t2[5]);
  if (!(std::fabs(seconds) <= 366.0 * 86400.0)) return std::nullopt;
  return difference_for_days(t1, t2, days);
}

}  // namespace epistamp
