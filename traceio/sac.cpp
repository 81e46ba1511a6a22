/*
 * Puts one header in memory and the writing of messages around the core's reads and writes. A read
 * fills the caller's buffer and then replaces the header; the get and set operations find a field
 * by name and work on that header; a write sends it out with the caller's samples. All calls share
 * it, so each sees what the last read, set or wsac1 left. Most failures go through fail, which
 * writes the message and hands the number back for nerr.
 */
#include "traceio/sac.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

#include "freeform/fixed_text.h"
#include "traceio/detail/messages.h"
#include "traceio/detail/trace_reader.h"

namespace traceio {
namespace {

using freeform::without_trailing_blanks;

int fail(int number, std::string_view detail) {
  detail::report(number, without_trailing_blanks(detail));
  return number;
}

// The field of that name and kind, or nothing (error 1337, reported).
std::optional<field> lookup(std::string_view name, field_kind kind, int& nerr) {
  std::optional<field> f = find_field(name);
  // A name of another kind counts as not found: getfhv on NPTS gives 1337 and does not convert the
  // integer.
  if (!f || info(*f).kind != kind) {
    nerr = fail(err_no_such_field, name);
    return std::nullopt;
  }
  nerr = 0;
  return f;
}

// Reads a field of the header in memory into value; 1336 (reported) when
// the field is undefined, 1337 when there is no such field of that kind.
template <typename Value, typename Read>
void get_field(std::string_view name, field_kind kind, Value& value, int& nerr, Read read) {
  std::optional<field> f = lookup(name, kind, nerr);
  if (!f) return;
  const header& h = current_header();
  // std::invoke takes both a member such as &header::real and the free function value_name. The
  // value is stored before the test for undefined, so with 1336 the caller still gets what the
  // header holds; with 1337 value is untouched.
  value = std::invoke(read, h, *f);
  if (h.is_undefined(*f)) nerr = fail(err_undefined, name);
}

// An enumerated field as getihv gives it: the name of its value, or the
// code when it has no name, blank-padded to 8 characters.
std::string value_name(const header& h, field f) {
  std::optional<std::string_view> name = h.enum_name(f);
  std::string value = name ? std::string(*name) : std::to_string(h.code(f));
  // Only pads, never cuts: a code 7 without a name becomes "7" and seven blanks.
  if (value.size() < 8) value.resize(8, ' ');
  return value;
}

// What rsac1 leaves in memory after reading count samples.
void keep_in_memory(header h, std::int32_t count) {
  // Makes NPTS and E describe the samples the caller holds, not those of the file. A trace cut to
  // 100 samples with B 0 and DELTA 0.5 gets NPTS 100 and E 49.5, so a later wsac0 writes a header
  // that fits its data. h is a copy; the argument's own header keeps its values.
  h.set_integer(field::NPTS, count);
  h.set_real(field::E, end_time(h.real(field::B), count, h.real(field::DELTA)));
  current_header() = h;
}

int read_into_buffer(const std::string& path, float* samples, int& count, float& begin, float& interval,
                 int maximum) {
  detail::opened_trace file;
  int nerr = detail::open_trace(path, file);
  // Returned without a message, for the caller to report. A read error in the samples gives the
  // same number and is also left unreported below.
  if (nerr == err_no_such_file) return nerr;
  if (nerr != 0) return fail(nerr, path);
  if (!is_evenly_spaced(file.header)) return fail(err_not_evenly, path);

  std::int32_t npts = file.header.integer(field::NPTS);
  // open_trace has refused a negative NPTS, and a negative maximum counts as 0, so the cast to
  // size_t is in range. With NPTS 1000 and maximum 100, 100 samples are read and the result is
  // err_cut.
  std::int32_t wanted = std::min(npts, std::max(maximum, 0));
  nerr = detail::read_samples(file, samples, static_cast<std::size_t>(wanted));
  if (nerr == err_short_file) return fail(nerr, path);
  if (nerr != 0) return nerr;

  // Comes after the last failure return: a failed read leaves the header in memory, count, begin
  // and interval as they were, though samples may be partly filled.
  keep_in_memory(file.header, wanted);
  count = wanted;
  begin = file.header.real(field::B);
  interval = file.header.real(field::DELTA);
  return npts > wanted ? err_cut : 0;
}

int write_in_memory(std::string_view name, const float* x_samples, const float* samples,
                    posixio::replace_mode mode) {
  const header& h = current_header();
  // The clamp keeps the spans valid for a negative NPTS; write_trace then refuses the header
  // itself, which still holds the negative value. A null pointer becomes an empty section, which
  // fails the write only if the header calls for that section and NPTS is above 0.
  std::int32_t npts = std::max(h.integer(field::NPTS), 0);
  auto section = [npts](const float* values) {
    return values ? std::span<const float>(values, static_cast<std::size_t>(npts))
                  : std::span<const float>();
  };
  int nerr = write_trace(name, h, section(samples), section(x_samples), mode);
  return nerr == 0 ? 0 : fail(nerr, name);
}

// The operations of this layer end a dialogue that cannot go on without
// the message file's place; main ends the run with the failure.
void need_messages() {
  posixio::status loaded = detail::load_messages();
  if (!loaded.ok()) throw posixio::run_ended{loaded.error()};
}

}  // namespace

header& current_header() {
  // Made at the first call and handed out by reference, so changes through it are seen by every
  // later operation.
  static header h;
  return h;
}

void rsac1(std::string_view name, float* samples, int& count, float& begin, float& interval,
           int maximum, int& nerr) {
  need_messages();
  nerr = read_into_buffer(std::string(without_trailing_blanks(name)), samples, count, begin, interval,
                      maximum);
}

void adopt_trace(std::string_view name, trace& read, int& nerr) {
  need_messages();
  nerr = is_evenly_spaced(read.header) ? 0 : fail(err_not_evenly, name);
  if (nerr != 0) return;
  // NPTS goes in unchanged, so the effect is a recomputed E. The caller's trace then takes the
  // same header, to agree with the one in memory; a refused trace leaves both alone.
  keep_in_memory(read.header, read.header.integer(field::NPTS));
  read.header = current_header();
}

void wsac0(std::string_view name, const float* x_samples, const float* samples, int& nerr,
           posixio::replace_mode mode) {
  nerr = write_in_memory(name, x_samples, samples, mode);
}

void wsac1(std::string_view name, const float* samples, int count, float begin, float interval,
           int& nerr) {
  need_messages();
  // Replaced before the write, so the fresh header stays in memory even when the write fails, and
  // fields set earlier are gone. It calls for one data section, which is why the x samples can be
  // null.
  current_header() = fresh_trace_header(count, begin, interval);
  nerr = write_in_memory(name, nullptr, samples, posixio::replace_mode::scratch);
}

void getfhv(std::string_view field_name, float& value, int& nerr) {
  get_field(field_name, field_kind::real, value, nerr, &header::real);
}

void getnhv(std::string_view field_name, int& value, int& nerr) {
  get_field(field_name, field_kind::integer, value, nerr, &header::integer);
}

void getkhv(std::string_view field_name, std::string& value, int& nerr) {
  get_field(field_name, field_kind::text, value, nerr, &header::text);
}

void getlhv(std::string_view field_name, bool& value, int& nerr) {
  get_field(field_name, field_kind::logical, value, nerr, &header::logical);
}

void getihv(std::string_view field_name, std::string& value, int& nerr) {
  get_field(field_name, field_kind::enumerated, value, nerr, value_name);
}

void setfhv(std::string_view field_name, float value, int& nerr) {
  auto f = lookup(field_name, field_kind::real, nerr);
  if (f) current_header().set_real(*f, value);
}

void setnhv(std::string_view field_name, int value, int& nerr) {
  auto f = lookup(field_name, field_kind::integer, nerr);
  if (f) current_header().set_integer(*f, value);
}

void setlhv(std::string_view field_name, bool value, int& nerr) {
  auto f = lookup(field_name, field_kind::logical, nerr);
  if (f) current_header().set_logical(*f, value);
}

void setkhv(std::string_view field_name, std::string_view value, int& nerr) {
  auto f = lookup(field_name, field_kind::text, nerr);
  if (f) current_header().set_text(*f, value);
}

void setihv(std::string_view field_name, std::string_view value_name, int& nerr) {
  auto f = lookup(field_name, field_kind::enumerated, nerr);
  // set_enum runs only for a field that was found, so an unknown field keeps its 1337 and a bad
  // value name gets err_no_such_value.
  if (f && !current_header().set_enum(*f, value_name)) nerr = fail(err_no_such_value, value_name);
}

void report_error(int nerr, std::string_view name) {
  detail::report(nerr, without_trailing_blanks(name));
}

posixio::status load_messages() { return detail::load_messages(); }

std::string error_line(int nerr, std::string_view name) {
  return detail::message_line(nerr, without_trailing_blanks(name));
}

std::string error_text(int nerr) {
  std::string text = detail::message_text(nerr);
  // The test for an empty text follows the removal, so a message of a lone colon also becomes
  // "error NUMBER".
  if (!text.empty() && text.back() == ':') text.pop_back();
  return text.empty() ? "error " + std::to_string(nerr) : text;
}

}  // namespace traceio
