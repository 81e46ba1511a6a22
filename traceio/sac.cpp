#include "traceio/sac.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "traceio/header_access.h"
#include "traceio/header_fields.h"
#include "traceio/messages.h"
#include "traceio/replace_file.h"
#include "traceio/trace_reader.h"

namespace traceio {
namespace {

using detail::int_word;
using detail::real_word;
using detail::report;
namespace word = detail::word;

std::string_view without_trailing_blanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

int fail(int number, std::string_view detail) {
  report(number, without_trailing_blanks(detail));
  return number;
}

// The field of that name and kind, or nothing (error 1337, reported).
std::optional<field_info> lookup(std::string_view name, field_kind kind, int& nerr) {
  std::optional<field_info> f = find_field(name);
  if (!f || f->kind != kind) {
    nerr = fail(err_no_such_field, name);
    return std::nullopt;
  }
  nerr = 0;
  return f;
}

char* text_of(header& h, const field_info& f) {
  return reinterpret_cast<char*>(h.words.data()) + f.word * 4;
}

bool is_undefined_text(std::string_view text) { return without_trailing_blanks(text) == "-12345"; }

int read_samples(const std::string& path, float* samples, int& count, float& begin, float& interval,
                 int maximum) {
  detail::opened_trace trace;
  int nerr = detail::open_trace(path, trace);
  if (nerr == err_no_such_file) return nerr;
  if (nerr != 0) return fail(nerr, path);
  if (int_word(trace.h, word::LEVEN) == 0) return fail(err_not_evenly, path);

  std::int32_t npts = int_word(trace.h, word::NPTS);
  std::int32_t wanted = std::min(npts, std::max(maximum, 0));
  auto bytes = static_cast<std::size_t>(wanted) * 4;
  long long got = detail::read_fully(trace.fd, samples, bytes);
  if (got < 0) return err_no_such_file;
  if (static_cast<std::size_t>(got) < bytes) return fail(err_short_file, path);
  if (trace.swapped) detail::swap_words(samples, static_cast<std::size_t>(wanted));

  float b = real_word(trace.h, word::B);
  float delta = real_word(trace.h, word::DELTA);
  detail::set_int_word(trace.h, word::NPTS, wanted);
  detail::set_real_word(trace.h, word::E, detail::end_time(b, wanted, delta));
  current_header() = trace.h;
  count = wanted;
  begin = b;
  interval = delta;
  return npts > wanted ? err_cut : 0;
}

int write_trace(std::string_view name, const float* x_samples, const float* samples) {
  std::string path(without_trailing_blanks(name));
  const header& h = current_header();
  std::int32_t npts = int_word(h, word::NPTS);
  if (npts < 0) return fail(err_no_npts, path);
  auto section = static_cast<std::size_t>(npts) * 4;
  bool paired = detail::data_sections(h) == 2;
  if (section > 0 && (samples == nullptr || (paired && x_samples == nullptr)))
    return fail(err_write_failed, path);

  byte_span pieces[] = {{h.words.data(), header_bytes}, {samples, section}, {x_samples, section}};
  switch (replace_file(path, pieces, paired ? 3 : 2)) {
    case replace_result::ok:
      return 0;
    case replace_result::cannot_create:
      return fail(err_cannot_create, path);
    case replace_result::write_failed:
      break;
  }
  return fail(err_write_failed, path);
}

header fresh_header(int count, float begin, float interval) {
  header h = undefined_header();
  detail::set_int_word(h, word::NVHDR, 6);
  detail::set_int_word(h, word::IFTYPE, detail::code_ITIME);
  detail::set_int_word(h, word::LEVEN, 1);
  detail::set_int_word(h, word::LOVROK, 1);
  detail::set_int_word(h, word::LCALDA, 1);
  detail::set_int_word(h, word::NPTS, count);
  detail::set_real_word(h, word::B, begin);
  detail::set_real_word(h, word::DELTA, interval);
  detail::set_real_word(h, word::E, detail::end_time(begin, count, interval));
  return h;
}

}  // namespace

void rsac1(std::string_view name, float* samples, int& count, float& begin, float& interval,
           int maximum, int& nerr) {
  detail::load_messages();
  nerr = read_samples(std::string(without_trailing_blanks(name)), samples, count, begin, interval,
                      maximum);
}

void wsac0(std::string_view name, const float* x_samples, const float* samples, int& nerr) {
  nerr = write_trace(name, x_samples, samples);
}

void wsac1(std::string_view name, const float* samples, int count, float begin, float interval,
           int& nerr) {
  detail::load_messages();
  current_header() = fresh_header(count, begin, interval);
  nerr = write_trace(name, nullptr, samples);
}

void getfhv(std::string_view field, float& value, int& nerr) {
  auto f = lookup(field, field_kind::real, nerr);
  if (!f) return;
  value = real_word(current_header(), f->word);
  if (value == undefined_float) nerr = fail(err_undefined, field);
}

void getnhv(std::string_view field, int& value, int& nerr) {
  auto f = lookup(field, field_kind::integer, nerr);
  if (!f) return;
  value = int_word(current_header(), f->word);
  if (value == undefined_int) nerr = fail(err_undefined, field);
}

void getkhv(std::string_view field, std::string& value, int& nerr) {
  auto f = lookup(field, field_kind::text, nerr);
  if (!f) return;
  value.assign(text_of(current_header(), *f), static_cast<std::size_t>(f->length));
  if (is_undefined_text(value)) nerr = fail(err_undefined, field);
}

void getlhv(std::string_view field, bool& value, int& nerr) {
  auto f = lookup(field, field_kind::logical, nerr);
  if (!f) return;
  std::int32_t stored = int_word(current_header(), f->word);
  value = stored != 0 && stored != undefined_int;
  if (stored == undefined_int) nerr = fail(err_undefined, field);
}

void getihv(std::string_view field, std::string& value, int& nerr) {
  auto f = lookup(field, field_kind::enumerated, nerr);
  if (!f) return;
  std::int32_t code = int_word(current_header(), f->word);
  std::optional<std::string_view> name = enum_name(code);
  value = name ? std::string(*name) : std::to_string(code);
  if (value.size() < 8) value.resize(8, ' ');
  if (code == undefined_int) nerr = fail(err_undefined, field);
}

void setfhv(std::string_view field, float value, int& nerr) {
  auto f = lookup(field, field_kind::real, nerr);
  if (f) detail::set_real_word(current_header(), f->word, value);
}

void setnhv(std::string_view field, int value, int& nerr) {
  auto f = lookup(field, field_kind::integer, nerr);
  if (f) detail::set_int_word(current_header(), f->word, value);
}

void setlhv(std::string_view field, bool value, int& nerr) {
  auto f = lookup(field, field_kind::logical, nerr);
  if (f) detail::set_int_word(current_header(), f->word, value ? 1 : 0);
}

void setkhv(std::string_view field, std::string_view value, int& nerr) {
  auto f = lookup(field, field_kind::text, nerr);
  if (!f) return;
  char* at = text_of(current_header(), *f);
  auto width = static_cast<std::size_t>(f->length);
  std::memset(at, ' ', width);
  std::memcpy(at, value.data(), std::min(value.size(), width));
}

void setihv(std::string_view field, std::string_view value_name, int& nerr) {
  auto f = lookup(field, field_kind::enumerated, nerr);
  if (!f) return;
  std::optional<int> code = enum_code(value_name);
  detail::set_int_word(current_header(), f->word, code.value_or(undefined_int));
  if (!code) nerr = fail(err_no_such_value, value_name);
}

void report_error(int nerr, std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  detail::report(nerr, name);
}

}  // namespace traceio
