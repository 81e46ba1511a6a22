#pragma once
// The header layout of SAC binary trace files, version 6: every named field
// with its word and kind, and the enumerated values by name. Used by the
// trace-file operations and by tools that list a header.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace traceio {

enum class field_kind { real, integer, enumerated, logical, text };

struct field_info {
  std::string_view name;  // upper case
  field_kind kind;
  int word;    // 4-byte word of the header (0..157) where the field begins
  int length;  // text fields: 8 or 16 bytes
};

inline constexpr int header_words = 158;
inline constexpr int header_bytes = 632;

// Every named field, in header order.
std::span<const field_info> header_fields();
// The field of a name: matched regardless of case on its first 8
// characters, trailing blanks ignored.
std::optional<field_info> find_field(std::string_view name);

// Enumerated values: code of a name (case-insensitive, first 8 characters)
// and name of a code.
std::optional<int> enum_code(std::string_view name);
std::optional<std::string_view> enum_name(int code);

// The header in memory, word for word in machine byte order.
struct header {
  std::array<std::uint32_t, header_words> words;
};
// A fresh header: every field undefined, logicals false.
header undefined_header();
// The one header the trace-file operations keep.
header& current_header();

}  // namespace traceio
