/*
 * Reads fifteen numbers in the order of one table, which gives each its name for messages and its
 * target in the event. A first pass reads them through one reader that moves along the text, a
 * second refuses reals that are not finite, and a last test bounds the seconds. The event may be
 * partly filled when false comes back.
 */
#include "epistamp/event_list_reader.h"

#include <cmath>

#include "freeform/input.h"

namespace epistamp {

namespace {

// Exactly one of the two member pointers is set; it gives both the target and the type to read.
struct list_value {
  const char* name;
  float event_record::*real;
  int event_record::*integer;
};

// The order is that of the numbers in the text, and the messages count by it.
constexpr list_value list_values[15] = {
    {"latitude", &event_record::latitude, nullptr},
    {"longitude", &event_record::longitude, nullptr},
    {"list value 3", &event_record::value3, nullptr},
    {"depth", &event_record::depth, nullptr},
    {"year", nullptr, &event_record::year},
    {"day of year", nullptr, &event_record::jday},
    {"hour", nullptr, &event_record::hour},
    {"minute", nullptr, &event_record::minute},
    {"seconds", &event_record::seconds, nullptr},
    {"Mb", &event_record::mb, nullptr},
    {"Ms", &event_record::ms, nullptr},
    {"list value 12", &event_record::value12, nullptr},
    {"list value 13", &event_record::value13, nullptr},
    {"month", nullptr, &event_record::month},
    {"day of month", nullptr, &event_record::day},
};

}  // namespace

bool read_event_list(const std::string& text, event_record& event, std::string& problem) {
  freeform::value_reader reader = freeform::text_reader(text);
  int position = 0;
  for (const list_value& v : list_values) {
    ++position;
    const bool ok = v.real ? reader.read_real(event.*v.real) == freeform::read_status::ok
                           : reader.read_int(event.*v.integer) == freeform::read_status::ok;
    if (!ok) {
      problem = "cannot read value " + std::to_string(position) + " (" + v.name + ", " +
                (v.real ? "a real number" : "an integer") + ") of \"event.list\"";
      return false;
    }
  }
  // A value too large for a 32-bit float reads as infinite; neither it nor
  // a NaN can stand in a header field or the log.
  position = 0;
  for (const list_value& v : list_values) {
    ++position;
    if (v.real && !std::isfinite(event.*v.real)) {
      problem = "cannot use value " + std::to_string(position) + " (" + v.name + ") of \"event.list\"";
      return false;
    }
  }
  // The origin time takes the whole seconds as an integer.
  if (!(std::fabs(event.seconds) < 2147483648.0f)) {
    // Seconds are the ninth entry of list_values, so this number has to follow the table. The cast
    // to int in origin_time_of is undefined from 2^31 on.
    problem = "cannot use value 9 (seconds) of \"event.list\"";
    return false;
  }
  return true;
}

}  // namespace epistamp
