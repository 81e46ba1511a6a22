#include "epistamp/origin_time.h"

namespace epistamp {

date_time origin_time_of(const event_record& event) {
  const int whole = static_cast<int>(event.seconds);
  const float fraction = event.seconds - static_cast<float>(whole);
  const float product = fraction * 1000.0f;
  const int msec = product > 0.0f ? static_cast<int>(product + 0.5f) : static_cast<int>(product - 0.5f);
  return {event.year, event.jday, event.hour, event.minute, whole, msec};
}

}  // namespace epistamp
