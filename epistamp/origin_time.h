#pragma once
// The event's origin time as a header reference time.
#include "epistamp/date_time.h"
#include "epistamp/event.h"

namespace epistamp {

// Whole seconds truncated toward zero; milliseconds the fraction times 1000,
// rounded half away from zero. Seconds just below a whole second give 1000
// milliseconds, with no carry into the seconds.
date_time origin_time_of(const event_record& event);

}  // namespace epistamp
