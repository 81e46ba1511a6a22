#pragma once
// A trace header as a value, read and changed field by field with the
// field's type. The words are held in the machine's byte order, the text as
// the bytes of the file.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "traceio/header_layout.h"

namespace traceio {

// What an unset field holds.
inline constexpr float undefined_real = -12345.0f;
inline constexpr std::int32_t undefined_integer = -12345;  // also enumerated and logical
inline constexpr std::string_view undefined_text = "-12345";  // then blanks to the width

namespace detail {
struct header_storage;
}

class header {
 public:
  // A fresh header: every field undefined, logicals false.
  header();

  float real(field f) const;
  std::int32_t integer(field f) const;
  // A logical is true when it holds 1 (or any value but 0 and undefined).
  bool logical(field f) const;
  // The whole field, blank-padded to its width.
  std::string_view text(field f) const;
  // The code an enumerated field holds, and the name of that code when the
  // format has one.
  std::int32_t code(field f) const;
  std::optional<std::string_view> enum_name(field f) const;
  // The field holds its kind's undefined value (text: "-12345" and blanks).
  bool is_undefined(field f) const;

  void set_real(field f, float value);
  void set_integer(field f, std::int32_t value);
  void set_logical(field f, bool value);
  // A longer value is cut, a shorter one padded with blanks.
  void set_text(field f, std::string_view value);
  void set_code(field f, std::int32_t code);
  // False for a value name the format lacks; the field is then undefined.
  bool set_enum(field f, std::string_view value_name);

  bool operator==(const header&) const = default;

 private:
  friend struct detail::header_storage;
  std::uint32_t word(field f) const { return words_[static_cast<std::size_t>(word_of(f))]; }
  char* text_at(field f);

  std::array<std::uint32_t, header_words> words_;
};

}  // namespace traceio
