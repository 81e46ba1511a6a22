#include "epistamp/date_time.h"

#include "freeform/output.h"

namespace epistamp {

namespace {
// Month lengths; February is set for the year in hand by every jul call.
int idays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A difference of whole fields as a float; taken in 64 bits so that the
// fields of any header can be subtracted without overflow.
float difference(int a, int b) {
  return static_cast<float>(static_cast<long long>(a) - static_cast<long long>(b));
}
}  // namespace

void jul(const int& year, const int& month, const int& day, int& jday) {
  idays[1] = 28;
  if (year % 4 == 0) idays[1] = 29;
  jday = day;
  for (int m = 1; m < month && m <= 12; ++m) jday += idays[m - 1];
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
