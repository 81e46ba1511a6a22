#pragma once
// How a test failure shows an event: every field by name, in the order of
// the record.
#include <ostream>

#include "epistamp/event.h"

namespace epistamp {

inline void PrintTo(const event_record& e, std::ostream* os) {
  *os << "{latitude " << e.latitude << ", longitude " << e.longitude << ", depth " << e.depth
      << ", year " << e.year << ", jday " << e.jday << ", hour " << e.hour << ", minute "
      << e.minute << ", seconds " << e.seconds << ", mb " << e.mb << ", ms " << e.ms << ", ml "
      << e.ml << ", mw " << e.mw << ", month " << e.month << ", day " << e.day << ", value3 "
      << e.value3 << ", value12 " << e.value12 << ", value13 " << e.value13 << "}";
}

}  // namespace epistamp
