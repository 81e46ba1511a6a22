#pragma once
// Text as lines, and a line as words between blanks: for command files,
// message files and record lines. What counts as
// a blank is the caller's: a line's blanks by default.
#include <string_view>
#include <vector>

namespace freeform {

inline constexpr std::string_view line_blanks = " \t\r";

constexpr bool is_blank(char c, std::string_view blanks = line_blanks) {
  return blanks.find(c) != std::string_view::npos;
}

// Without leading and trailing blanks.
constexpr std::string_view trim(std::string_view text, std::string_view blanks = line_blanks) {
  while (!text.empty() && is_blank(text.front(), blanks)) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back(), blanks)) text.remove_suffix(1);
  return text;
}

inline std::vector<std::string_view> split_words(std::string_view text,
                                                 std::string_view blanks = line_blanks) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && is_blank(text[pos], blanks)) ++pos;
    std::size_t start = pos;
    while (pos < text.size() && !is_blank(text[pos], blanks)) ++pos;
    if (pos > start) words.push_back(text.substr(start, pos - start));
  }
  return words;
}

// The lines of a text without their line ends; a last line without one
// counts, an empty text has none.
inline std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

}  // namespace freeform
