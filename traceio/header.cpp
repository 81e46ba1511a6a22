/*
 * Keeps a header as an array of 32-bit words and converts fields as they are read and written.
 * Reals and integers keep their bit pattern, so a value comes back exactly as it was set, while
 * text is copied as bytes over the words its field covers. The layout table gives the position and
 * width, and logicals and codes go through the integer accessors. No accessor checks the field's
 * kind, so callers must choose the one that fits.
 */
#include "traceio/header.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "freeform/fixed_text.h"

namespace traceio {

namespace {

// The undefined value of a number word of this kind.
std::uint32_t undefined_word(field_kind kind) {
  switch (kind) {
    case field_kind::real:
      return std::bit_cast<std::uint32_t>(undefined_real);
    case field_kind::logical:
      return 0;
    default:
      return static_cast<std::uint32_t>(undefined_integer);
  }
}

}  // namespace

header::header() {
  // Internal and unused words too hold their kind's undefined value.
  auto word = words_.begin();
  for (const detail::slot& s : detail::layout) {
    const auto end = word + s.bytes / 4;
    // Text slots are passed over here and filled by set_text below. They have no gaps between
    // them, so no word is left unset.
    if (s.kind != field_kind::text) std::fill(word, end, undefined_word(s.kind));
    word = end;
  }
  for (const field_info& f : header_fields())
    if (f.kind == field_kind::text) set_text(f.id, undefined_text);
}

float header::real(field f) const { return std::bit_cast<float>(word(f)); }

std::int32_t header::integer(field f) const { return static_cast<std::int32_t>(word(f)); }

bool header::logical(field f) const {
  std::int32_t stored = integer(f);
  return stored != 0 && stored != undefined_integer;
}

std::string_view header::text(field f) const {
  // The view points into this header's own words, so it shows later changes and must not outlive
  // the header.
  return {reinterpret_cast<const char*>(words_.data()) + byte_of(f),
          static_cast<std::size_t>(info(f).length)};
}

std::int32_t header::code(field f) const { return integer(f); }

std::optional<std::string_view> header::enum_name(field f) const {
  return traceio::enum_name(code(f));
}

bool header::is_undefined(field f) const {
  switch (info(f).kind) {
    case field_kind::real:
      return real(f) == undefined_real;
    case field_kind::text:
      return freeform::without_trailing_blanks(text(f)) == undefined_text;
    default:
      // A fresh logical holds 0, not -12345, and so does not count as undefined.
      return integer(f) == undefined_integer;
  }
}

void header::set_real(field f, float value) {
  words_[static_cast<std::size_t>(word_of(f))] = std::bit_cast<std::uint32_t>(value);
}

void header::set_integer(field f, std::int32_t value) {
  words_[static_cast<std::size_t>(word_of(f))] = static_cast<std::uint32_t>(value);
}

void header::set_logical(field f, bool value) { set_integer(f, value ? 1 : 0); }

char* header::text_at(field f) { return reinterpret_cast<char*>(words_.data()) + byte_of(f); }

void header::set_text(field f, std::string_view value) {
  auto width = static_cast<std::size_t>(info(f).length);
  char* at = text_at(f);
  // Blanking first removes the rest of a longer old value: "ABC" in an 8-byte field ends as ABC
  // and five blanks.
  std::memset(at, ' ', width);
  std::memcpy(at, value.data(), std::min(value.size(), width));
}

void header::set_code(field f, std::int32_t code) { set_integer(f, code); }

bool header::set_enum(field f, std::string_view value_name) {
  std::optional<int> code = enum_code(value_name);
  set_code(f, code.value_or(undefined_integer));
  return code.has_value();
}

}  // namespace traceio
