#include "epistamp/origin_time.h"

#include <cmath>

namespace epistamp {

date_time origin_time_of(const event_record& event) {
  const int whole = static_cast<int>(event.seconds);
  const float fraction = event.seconds - static_cast<float>(whole);
  const float product = fraction * 1000.0f;
  // Halves away from zero. Adding 0.5 in float would round a product just
  // below one half up to 1.
  const int msec = static_cast<int>(std::lround(product));
  return {event.year, event.jday, event.hour, event.minute, whole, msec};
}

}  // namespace epistamp
