/*
 * Collects file names in order and ends the run at the first option other than "--".
 */
#include "epistamp/command_line.h"

#include <string_view>

#include "posixio/common_options.h"

namespace epistamp {

std::variant<std::vector<std::string>, posixio::run_end> trace_names(int argc, char** argv) {
  std::vector<std::string> names;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // After "--" an argument is taken as a name whatever it looks like, so "-- -h" names a file
    // "-h".
    if (options_done || !posixio::looks_like_option(argument)) {
      names.emplace_back(argument);
      continue;
    }
    const posixio::common_option option = posixio::common_option_of(argument);
    if (option == posixio::common_option::end_of_options)
      options_done = true;
    else if (option == posixio::common_option::none)
      return posixio::usage_error(usage_text);
    else
      return posixio::common_option_answer(option, "epistamp", usage_text);
  }
  // Empty when no file was named, which is not an error here.
  return names;
}

}  // namespace epistamp
