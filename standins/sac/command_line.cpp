#include "standins/sac/command_line.h"

#include <cctype>

namespace standins::sac {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    std::size_t start = pos;
    while (pos < text.size() && !is_blank(text[pos])) ++pos;
    if (pos > start) words.emplace_back(text.substr(start, pos - start));
  }
  return words;
}

}  // namespace

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::optional<command> parse_command(std::string_view line) {
  std::string_view text = trim(line);
  if (text.empty()) return std::nullopt;
  std::size_t end = 0;
  while (end < text.size() && !is_blank(text[end])) ++end;
  command c;
  c.written = std::string(text.substr(0, end));
  c.name = lower_case(c.written);
  c.rest = std::string(trim(text.substr(end)));
  c.words = split_words(c.rest);
  return c;
}

}  // namespace standins::sac
