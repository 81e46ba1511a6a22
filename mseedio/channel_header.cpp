/*
 * Builds a trace header from a channel's codes, start time, rate and sample count. The start is
 * split into a whole-millisecond reference time and a remainder, which becomes B, so the two
 * together keep the microseconds.
 */
#include "mseedio/channel_header.h"

#include <libmseed.h>

#include "traceio/trace.h"

namespace mseedio::detail {
namespace {

using traceio::field;

// Division in C++ truncates toward zero; for times before 1970 that would put the reference after
// the sample. Here -1 by 1000 gives -1, not 0.
std::int64_t floor_division(std::int64_t value, std::int64_t by) {
  std::int64_t q = value / by;
  return (value % by != 0 && (value < 0) != (by < 0)) ? q - 1 : q;
}

// An empty code leaves the field undefined, as the fresh header has it.
void set_code(traceio::header& h, field f, const std::string& code) {
  if (!code.empty()) h.set_text(f, code);
}

// NZYEAR .. NZMSEC from a time that falls on a whole millisecond.
void set_reference_time(traceio::header& h, std::int64_t microseconds) {
  BTime t{};
  ms_hptime2btime(microseconds, &t);
  h.set_integer(field::NZYEAR, t.year);
  h.set_integer(field::NZJDAY, t.day);
  h.set_integer(field::NZHOUR, t.hour);
  h.set_integer(field::NZMIN, t.min);
  h.set_integer(field::NZSEC, t.sec);
  h.set_integer(field::NZMSEC, t.fract / 10);  // fract: tenths of a millisecond
}

}  // namespace

traceio::header channel_header(const channel_id& id, std::int64_t start, double rate,
                               std::int32_t count) {
  const std::int64_t reference = floor_division(start, 1000) * 1000;
  // Subtracted as integers first, since a float cannot hold microseconds since 1970. A start of
  // 1234567 gives reference 1234000 and B 0.000567.
  const auto begin = static_cast<float>(static_cast<double>(start - reference) / 1e6);
  const auto delta = static_cast<float>(1.0 / rate);
  traceio::header h = traceio::fresh_trace_header(count, begin, delta);
  h.set_enum(field::IDEP, "IUNKN");
  h.set_enum(field::IZTYPE, "IB");
  set_code(h, field::KNETWK, id.network);
  set_code(h, field::KSTNM, id.station);
  set_code(h, field::KHOLE, id.location);
  set_code(h, field::KCMPNM, id.channel);
  set_reference_time(h, reference);
  return h;
}

}  // namespace mseedio::detail
