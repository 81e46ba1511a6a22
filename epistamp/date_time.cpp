#include "epistamp/date_time.h"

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
  const float s1 = static_cast<float>(t1[4]) + 0.001f * static_cast<float>(t1[5]);
  const float s2 = static_cast<float>(t2[4]) + 0.001f * static_cast<float>(t2[5]);
  dt = s1 - s2;
  dt = dt + 60.0f * difference(t1[3], t2[3]);
  dt = dt + 3600.0f * difference(t1[2], t2[2]);
  dt = dt + 86400.0f * difference(t1[1], t2[1]);
}

}  // namespace epistamp
