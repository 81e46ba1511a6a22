#pragma once
// "event.list": fifteen numbers read free-form (separated by blanks, commas
// or line ends), the first event of the file; whatever follows is ignored.
#include <string>

#include "epistamp/event.h"

namespace epistamp {

// Fills event from the text of an "event.list". On a value that is missing
// or not of its type, a real that is not finite (NaN, or too large for a
// 32-bit float), or seconds whose whole part is no integer (2^31 or more),
// returns false with problem saying which value it was.
bool read_event_list(const std::string& text, event_record& event, std::string& problem);

}  // namespace epistamp
