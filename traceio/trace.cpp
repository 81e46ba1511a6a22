#include "traceio/trace.h"

#include <string>

#include "freeform/fixed_text.h"
#include "traceio/trace_reader.h"

namespace traceio {

bool is_evenly_spaced(const header& h) { return h.integer(field::LEVEN) != 0; }

int data_sections(const header& h) {
  static const int real_imaginary = *enum_code("IRLIM"), amplitude_phase = *enum_code("IAMPH"),
                   x_y = *enum_code("IXY");
  std::int32_t type = h.code(field::IFTYPE);
  bool paired = type == real_imaginary || type == amplitude_phase || type == x_y;
  return !is_evenly_spaced(h) || paired ? 2 : 1;
}

float end_time(float begin, std::int32_t count, float delta) {
  return begin + static_cast<float>(count - 1) * delta;
}

outcome<header> read_header(std::string_view path) {
  detail::opened_trace file;
  int nerr = detail::open_trace(std::string(freeform::without_trailing_blanks(path)), file);
  if (nerr != 0) return outcome<header>::failure(nerr);
  return file.header;
}

outcome<trace> read_trace(std::string_view path) {
  detail::opened_trace file;
  int nerr = detail::open_trace(std::string(freeform::without_trailing_blanks(path)), file);
  if (nerr != 0) return outcome<trace>::failure(nerr);
  trace t{file.header, {}, {}};
  auto count = static_cast<std::size_t>(t.header.integer(field::NPTS));
  t.samples.resize(count);
  nerr = detail::read_samples(file, t.samples.data(), count);
  if (nerr == 0 && data_sections(t.header) == 2) {
    t.second.resize(count);
    nerr = detail::read_samples(file, t.second.data(), count);
  }
  if (nerr != 0) return outcome<trace>::failure(nerr);
  return t;
}

int write_trace(std::string_view path, const header& h, std::span<const float> samples,
                std::span<const float> second, posixio::replace_mode mode) {
  std::int32_t npts = h.integer(field::NPTS);
  if (npts < 0) return err_no_npts;
  const auto count = static_cast<std::size_t>(npts);
  const bool paired = data_sections(h) == 2;
  if (samples.size() < count || (paired && second.size() < count)) return err_write_failed;

  const posixio::byte_span pieces[] = {
      {detail::header_storage::of(h).data(), header_bytes},
      {samples.data(), count * 4},
      {second.data(), count * 4}};
  switch (posixio::replace_file(std::string(freeform::without_trailing_blanks(path)),
                                std::span(pieces, paired ? 3 : 2), mode)) {
    case posixio::replace_result::ok:
      return 0;
    case posixio::replace_result::cannot_create:
      return err_cannot_create;
    case posixio::replace_result::write_failed:
      break;
  }
  return err_write_failed;
}

}  // namespace traceio
