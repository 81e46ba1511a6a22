/*
 * Rewrites the header fields that depend on the event and collects the matching log lines. The old
 * reference time is read before the origin time replaces it, as both go to the log and their
 * difference shifts B and E. Without a usable difference the function returns with the reference
 * time already changed but B and E not, which is why such a header must not be written.
 */
#include "epistamp/header_update.h"

#include "freeform/output.h"

namespace epistamp {

namespace {

using traceio::field;

// In the order of date_time, year to milliseconds, so that one index serves both.
constexpr field reference_fields[6] = {field::NZYEAR, field::NZJDAY, field::NZHOUR,
                                       field::NZMIN,  field::NZSEC,  field::NZMSEC};

std::string time_line(const date_time& t) {
  return freeform::format_line(t[0], t[1], t[2], t[3], t[4], t[5]);
}

}  // namespace

stamp_result update_header(const event_record& event, const date_time& origin,
                           const name_field& name, const trace_read& read, traceio::header& h,
                           std::string& log_block) {
  date_time header_time{};
  for (int i = 0; i < 6; ++i) header_time[i] = h.integer(reference_fields[i]);
  for (int i = 0; i < 6; ++i) h.set_integer(reference_fields[i], origin[i]);
  log_block += freeform::format_line(name, ": read time from SAC file:");
  log_block += time_line(header_time);
  log_block += freeform::format_line(name, ": inserted origin time:");
  log_block += time_line(origin);

  // Across New Year the shift is the true difference; times farther apart
  // than a year can be are not believed. The caller says "ERROR: unequal
  // years" in the order of the files.
  const std::optional<float> shift = difference_within_a_year(header_time, origin);
  if (!shift) {
    log_block += freeform::format_line(name, ": not stamped: unequal years");
    return stamp_result::unequal_years;
  }
  const float dt = *shift;

  h.set_real(field::O, 0.0f);
  // A reference time 10 s after the origin gives dt = 10, so a begin of 2 s becomes 12 s at the
  // same absolute time.
  const float begin = read.begin + dt;
  h.set_real(field::B, begin);
  log_block += freeform::format_line(name, ": begin time shifted by", dt, " s");
  // The samples span count - 1 intervals: from 12 s, 101 samples 0.1 s apart end at 22 s.
  h.set_real(field::E, begin + static_cast<float>(read.count - 1) * read.delta);
  h.set_enum(field::IZTYPE, "IO");
  h.set_enum(field::IDEP, "IUNKN");
  h.set_real(field::EVLA, event.latitude);
  h.set_real(field::EVLO, event.longitude);
  h.set_real(field::EVDP, event.depth);
  // Clears an elevation left from before, since event_record has none.
  h.set_real(field::EVEL, traceio::undefined_real);
  log_block += freeform::format_line(name, ": event coordinates:", event.latitude, event.longitude,
                                     event.depth);
  h.set_real(field::USER8, event.mb);
  h.set_real(field::USER9, event.ms);
  h.set_real(field::USER7, event.mw);
  h.set_real(field::USER6, event.ml);
  h.set_logical(field::LCALDA, true);
  h.set_logical(field::LOVROK, true);
  h.set_logical(field::LEVEN, true);
  h.set_enum(field::IFTYPE, "ITIME");
  return stamp_result::stamped;
}

}  // namespace epistamp
