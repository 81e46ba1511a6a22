#pragma once
// "eqinfo": one line in the fixed-column listing layout of the NEIC
// catalogue, for example
//   13/05/24 05:44:49.  5489N  15322E  5981  83MwSEA OF OKHOTSK
// Two-digit years 60-99 are 1960-1999, 00-59 are 2000-2059; the day of
// year comes from month and day; S and W make the coordinates negative; the
// magnitude goes where its type ("Mb", "Ms", "Ml", "Mw") says.
#include <string>

#include "epistamp/event.h"

namespace epistamp {

// Fills event from the first line of the text of an "eqinfo". On an empty
// text, a numeric field that cannot be read or a month above 13, returns
// false with problem saying what it was.
bool read_eqinfo(const std::string& text, event_record& event, std::string& problem);

}  // namespace epistamp
