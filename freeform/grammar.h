#pragma once
// The free-form grammar in which every program reads numbers: the answers
// of the dialogue, the event list and evalresp's spectrum copy.
//  - A line ends at a line feed; a carriage return before it is dropped.
//  - Separators are blanks, TABs, commas and carriage returns. Any run of
//    them stands between two items: two commas do not make an empty value.
//  - An item is a run of other characters.
//  - An integer is an optional sign and decimal digits, within 32 bits.
//  - A real is an optional sign and digits with or without a decimal point,
//    with an optional exponent written with E or D (1.5D3, as Fortran
//    programs write it), or inf, infinity or nan. It is rounded to the
//    nearest 32-bit float; beyond the largest it is infinite, below the
//    smallest it is zero.
#include <cstddef>
#include <string_view>

namespace freeform {

inline bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The line of text that starts at pos; pos moves to the start of the next
// line (past the end of text after the last one).
inline std::string_view next_line(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  std::size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  pos = end + 1;
  std::string_view line = text.substr(start, end - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The next item of line from pos on; pos moves past it. Empty when the
// line holds no further item.
inline std::string_view next_item(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && is_separator(line[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < line.size() && !is_separator(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

// False, with value unchanged, when the item is not a number of the kind.
bool parse_int(std::string_view item, int& value);
bool parse_real(std::string_view item, float& value);

// The first count items of one line as reals; false when the line holds
// fewer or one of them is not a real. The rest of the line is not looked at.
bool parse_reals(std::string_view line, float* values, int count);

}  // namespace freeform
