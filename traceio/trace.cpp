/*
 * Reads and writes whole traces. A read opens and checks the file, then takes one or two sections;
 * data_sections decides that from the header for reads and writes alike, so both agree on the
 * layout. A write has two steps: the constructor checks the sections and hands the bytes to the
 * replacement, and commit puts the file in place. An error in the first step is kept and stops the
 * second.
 */
#include "traceio/trace.h"

#include <cstring>
#include <string>

#include "freeform/fixed_text.h"
#include "traceio/detail/trace_reader.h"

namespace traceio {

bool is_evenly_spaced(const header& h) { return h.integer(field::LEVEN) != 0; }

int data_sections(const header& h) {
  // Looked up at the first call and kept. All three names must be known to enum_code, since the
  // results are dereferenced.
  static const int real_imaginary = *enum_code("IRLIM"), amplitude_phase = *enum_code("IAMPH"),
                   x_y = *enum_code("IXY");
  std::int32_t type = h.code(field::IFTYPE);
  bool paired = type == real_imaginary || type == amplitude_phase || type == x_y;
  // Either condition is enough for 2: an unevenly spaced time series, or an evenly spaced spectrum
  // or x-y pair.
  return !is_evenly_spaced(h) || paired ? 2 : 1;
}

float end_time(float begin, std::int32_t count, float delta) {
  // There is one step fewer than samples: 5 samples from 10 in steps of 0.5 end at 12. A count of
  // 0 gives a time one step before begin.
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
  // open_trace has refused a negative NPTS, so the cast keeps the value.
  auto count = static_cast<std::size_t>(t.header.integer(field::NPTS));
  nerr = detail::read_section(file, t.samples, count);
  // The second section starts where the first ends, and the descriptor's position is the only
  // guide to it, so the order of the two reads matters.
  if (nerr == 0 && data_sections(t.header) == 2) nerr = detail::read_section(file, t.second, count);
  if (nerr != 0) return outcome<trace>::failure(nerr);
  // The values are in machine order by now; this only records the file's order for a later write.
  t.order = file.swapped ? byte_order::swapped : byte_order::machine;
  return t;
}

namespace {

// The file's words in the other byte order: every number word of the
// header and every sample swapped, the text as it is.
struct swapped_copy {
  std::vector<std::uint32_t> header_words;
  std::vector<std::uint32_t> samples;
  std::vector<std::uint32_t> second;
};

std::vector<std::uint32_t> swapped_words(const void* words, std::size_t count) {
  std::vector<std::uint32_t> copy(count);
  // An empty section may have a null pointer, which memcpy must not get even for 0 bytes.
  if (count > 0) std::memcpy(copy.data(), words, 4 * count);
  detail::swap_words(copy.data(), count);
  return copy;
}

}  // namespace

trace_write::trace_write(std::string_view path, const header& h, std::span<const float> samples,
                         std::span<const float> second, posixio::replace_mode mode,
                         byte_order order) {
  std::int32_t npts = h.integer(field::NPTS);
  // Must precede the cast below, which would turn a negative count into a huge one.
  if (npts < 0) {
    error_ = err_no_npts;
    return;
  }
  const auto count = static_cast<std::size_t>(npts);
  const bool paired = data_sections(h) == 2;
  // Sections longer than NPTS are accepted; only the first NPTS values go out.
  if (samples.size() < count || (paired && second.size() < count)) {
    error_ = err_write_failed;
    return;
  }
  const auto& words = detail::header_storage::of(h);
  // Declared outside the branch because pieces points into its vectors, which must live until the
  // replacement has been given the bytes.
  swapped_copy swapped;
  posixio::byte_span pieces[] = {
      {words.data(), header_bytes}, {samples.data(), count * 4}, {second.data(), count * 4}};
  if (order == byte_order::swapped) {
    swapped.header_words.assign(words.begin(), words.end());
    // Stops after the number words: the text behind them has the same bytes in either order.
    detail::swap_words(swapped.header_words.data(), number_words);
    swapped.samples = swapped_words(samples.data(), count);
    pieces[0].data = swapped.header_words.data();
    pieces[1].data = swapped.samples.data();
    if (paired) {
      swapped.second = swapped_words(second.data(), count);
      pieces[2].data = swapped.second.data();
    }
  }
  // Without a second section the third piece is left off, whatever second holds.
  file_.emplace(std::string(freeform::without_trailing_blanks(path)),
                std::span<const posixio::byte_span>(pieces, paired ? 3 : 2), mode);
  take_result(file_->result());
}

void trace_write::take_result(posixio::replace_result result) {
  switch (result) {
    case posixio::replace_result::ok:
      error_ = 0;
      return;
    case posixio::replace_result::cannot_create:
      error_ = err_cannot_create;
      break;
    case posixio::replace_result::write_failed:
      error_ = err_write_failed;
      break;
  }
  // Reached only on failure, as ok returns above. file_ must be set before this function is
  // called, which holds for both callers.
  system_error_ = file_->error();
}

int trace_write::commit() {
  // After a refused header or a failed write this returns the first error again and puts nothing
  // in place.
  if (error_ != 0 || !file_) return error_;
  take_result(file_->commit());
  return error_;
}

int write_trace(std::string_view path, const header& h, std::span<const float> samples,
                std::span<const float> second, posixio::replace_mode mode, byte_order order) {
  trace_write w(path, h, samples, second, mode, order);
  const int nerr = w.commit();
  if (nerr == 0 && mode != posixio::replace_mode::scratch) posixio::sync_directory(w.directory());
  return nerr;
}

header fresh_trace_header(int count, float begin, float interval) {
  header h;
  h.set_integer(field::NVHDR, 6);
  h.set_enum(field::IFTYPE, "ITIME");
  h.set_logical(field::LEVEN, true);
  h.set_logical(field::LOVROK, true);
  h.set_logical(field::LCALDA, true);
  h.set_integer(field::NPTS, count);
  h.set_real(field::B, begin);
  h.set_real(field::DELTA, interval);
  h.set_real(field::E, end_time(begin, count, interval));
  return h;
}


}  // namespace traceio
