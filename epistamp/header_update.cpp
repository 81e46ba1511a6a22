#include "epistamp/header_update.h"

#include "freeform/output.h"
#include "traceio/sac.h"

namespace epistamp {

namespace {

constexpr const char* reference_fields[6] = {"NZYEAR", "NZJDAY", "NZHOUR",
                                             "NZMIN",  "NZSEC",  "NZMSEC"};

std::string time_line(const date_time& t) {
  return freeform::format_line(t[0], t[1], t[2], t[3], t[4], t[5]);
}

}  // namespace

stamp_result update_header(const event_record& event, const date_time& origin,
                           const name_field& name, const trace_read& read, std::string& log_block) {
  int nerr = 0;
  date_time header_time{};
  for (int i = 0; i < 6; ++i) traceio::getnhv(reference_fields[i], header_time[i], nerr);
  for (int i = 0; i < 6; ++i) traceio::setnhv(reference_fields[i], origin[i], nerr);
  log_block += freeform::format_line(name, ": read time from SAC file:");
  log_block += time_line(header_time);
  log_block += freeform::format_line(name, ": inserted origin time:");
  log_block += time_line(origin);

  float dt = 0.0f;
  ddttm(header_time, origin, dt);
  if (header_time[0] != origin[0]) {
    log_block += freeform::format_line(name, ": not stamped: unequal years");
    return stamp_result::unequal_years;
  }

  traceio::setfhv("O", 0.0f, nerr);
  const float begin = read.begin + dt;
  traceio::setfhv("B", begin, nerr);
  log_block += freeform::format_line(name, ": begin time shifted by", dt, " s");
  traceio::setfhv("E", begin + static_cast<float>(read.count - 1) * read.delta, nerr);
  traceio::setihv("IZTYPE", "IO", nerr);
  traceio::setihv("idep", "IUNKN", nerr);
  traceio::setfhv("EVLA", event.latitude, nerr);
  traceio::setfhv("EVLO", event.longitude, nerr);
  traceio::setfhv("EVDP", event.depth, nerr);
  traceio::setfhv("EVEL", traceio::undefined_real, nerr);
  log_block += freeform::format_line(name, ": event coordinates:", event.latitude, event.longitude,
                               event.depth);
  traceio::setfhv("USER8", event.mb, nerr);
  traceio::setfhv("USER9", event.ms, nerr);
  traceio::setfhv("USER7", event.mw, nerr);
  traceio::setfhv("USER6", event.ml, nerr);
  traceio::setlhv("LCALDA", true, nerr);
  traceio::setlhv("LOVROK", true, nerr);
  traceio::setlhv("LEVEN", true, nerr);
  traceio::setihv("IFTYPE", "ITIME", nerr);
  return stamp_result::stamped;
}

}  // namespace epistamp
