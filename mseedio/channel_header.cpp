#include "mseedio/channel_header.h"

#include <libmseed.h>

#include "traceio/trace.h"

namespace mseedio::detail {
namespace {

using traceio::field;

std::int64_t floor_division(std::int64_t value, std::int64_t by) {
  std::int64_t q = value / by;
  return (value % by != 0 && (value < 0) != (by < 0)) ? q - 1 : q;
}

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
  traceio::header h;
  h.set_integer(field::NVHDR, 6);
  h.set_enum(field::IFTYPE, "ITIME");
  h.set_enum(field::IDEP, "IUNKN");
  h.set_enum(field::IZTYPE, "IB");
  h.set_logical(field::LEVEN, true);
  h.set_logical(field::LOVROK, true);
  h.set_logical(field::LCALDA, true);
  set_code(h, field::KNETWK, id.network);
  set_code(h, field::KSTNM, id.station);
  set_code(h, field::KHOLE, id.location);
  set_code(h, field::KCMPNM, id.channel);

  const std::int64_t reference = floor_division(start, 1000) * 1000;
  set_reference_time(h, reference);
  const auto begin = static_cast<float>(static_cast<double>(start - reference) / 1e6);
  const auto delta = static_cast<float>(1.0 / rate);
  h.set_integer(field::NPTS, count);
  h.set_real(field::B, begin);
  h.set_real(field::DELTA, delta);
  h.set_real(field::E, traceio::end_time(begin, count, delta));
  return h;
}

}  // namespace mseedio::detail
