/*
 * Splits a line into its command word and arguments. The word is kept as written for messages and
 * in lower case for lookup; the arguments are kept as one trimmed text and as separate words, so a
 * handler can take whichever form it needs.
 */
#include "standins/sac/command_line.h"

#include <cctype>

#include "freeform/words.h"

namespace standins::sac {
namespace {

using freeform::is_blank;
using freeform::trim;

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string_view> words = freeform::split_words(text);
  return {words.begin(), words.end()};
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
  // The text is trimmed and not empty, so the word has at least one character: " XLIM 1 10" gives
  // the name xlim and the rest "1 10".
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
