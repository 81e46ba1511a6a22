/*
 * Sorts single arguments and builds the run_end for a help, version or usage answer. Nothing is
 * written and no run is ended here: the caller hands the value on to end_run.
 */
#include "posixio/common_options.h"

#include <string>

#include "posixio/failure.h"

namespace posixio {
namespace {

std::string with_line_end(std::string_view text) {
  std::string line(text);
  if (line.empty() || line.back() != '\n') line += '\n';
  return line;
}

}  // namespace

common_option common_option_of(std::string_view argument) {
  if (argument == "-h" || argument == "--help") return common_option::help;
  if (argument == "-V" || argument == "--version") return common_option::version;
  if (argument == "--") return common_option::end_of_options;
  return common_option::none;
}

bool looks_like_option(std::string_view argument) {
  // "--" passes this test too, while a lone "-" does not.
  return argument.size() > 1 && argument.front() == '-';
}

std::string_view project_version() { return SEISMO_TOOLS_VERSION; }

run_end common_option_answer(common_option option, std::string_view program, std::string_view usage) {
  run_end end;
  if (option == common_option::version)
    end.output = std::string(program) + " (seismo-tools) " + std::string(project_version()) + "\n";
  else
    end.output = with_line_end(usage);
  return end;
}

run_end usage_error(std::string_view usage) {
  std::string text = with_line_end(usage);
  // end_run adds a line end to the message, so one is dropped here; with_line_end makes sure there
  // is one, even for an empty usage.
  text.pop_back();
  return {exit_status::input_error, text, {}};
}

}  // namespace posixio
