#pragma once
// Stamping the event into the header of a trace just read: the reference
// time becomes the origin time, B and E are shifted so that every sample
// keeps its absolute time, the hypocentre and magnitudes are stored.
#include <string>

#include "epistamp/date_time.h"
#include "epistamp/event.h"
#include "epistamp/name_field.h"
#include "traceio/header.h"

namespace epistamp {

enum class stamp_result { stamped, unequal_years };

struct trace_read {
  int count;  // number of samples
  float begin;
  float delta;
};

// Changes the header and appends the trace's lines for the log to
// log_block. When the trace's reference time lies more than 366 days from
// the origin time (another year than the event's, not just across New
// Year), stops after the time lines with a line saying the trace is not
// stamped; the header is then not to be written. Writes nothing to the terminal: the
// caller reports unequal years.
stamp_result update_header(const event_record& event, const date_time& origin,
                           const name_field& name, const trace_read& read, traceio::header& h,
                           std::string& log_block);

}  // namespace epistamp
