#pragma once
// One line of a command file: the command word, in lower case, and the
// words that follow it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standins::sac {

struct command {
  std::string name;                // lower case
  std::string written;             // the command word as written
  std::vector<std::string> words;  // the arguments, split at blanks
  std::string rest;                // the arguments as one text
};

// Nothing for a line that holds only blanks.
std::optional<command> parse_command(std::string_view line);

std::string lower_case(std::string_view text);

}  // namespace standins::sac
