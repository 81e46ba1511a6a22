#include "tools/tracehdr/tracehdr_options.h"

#include <string>

#include "freeform/words.h"
#include "posixio/common_options.h"
#include "posixio/exit_status.h"

namespace tracehdr {
namespace {

[[noreturn]] void refuse(std::string_view option, std::string_view value, std::string_view cause) {
  posixio::end_run(posixio::exit_status::input_error,
                   "tracehdr: " + std::string(option) + " " + std::string(value) + ": " +
                       std::string(cause));
}

std::vector<traceio::field> field_list(std::string_view list) {
  std::vector<traceio::field> fields;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string_view name = list.substr(start, comma - start);
    std::optional<traceio::field> f = name.size() <= 8 ? traceio::find_field(name) : std::nullopt;
    if (!f) refuse("-f", name, "no such header field");
    fields.push_back(*f);
    start = comma + 1;
  }
  return fields;
}

}  // namespace

bool take_option(int argc, char** argv, int& i, options& o) {
  const std::string_view arg = argv[i];
  if (posixio::common_option option = posixio::common_option_of(arg);
      option == posixio::common_option::help || option == posixio::common_option::version)
    posixio::answer_common_option(option, "tracehdr", usage);
  if (arg == "--json") {
    o.json = true;
    return true;
  }
  if (arg != "-c" && arg != "-f") return false;
  if (i + 1 >= argc) posixio::end_run(posixio::exit_status::input_error, usage);
  const std::string_view value = argv[++i];
  if (arg == "-f") {
    o.only = field_list(value);
    return true;
  }
  std::string problem;
  std::optional<traceio::field_change> change = traceio::parse_field_change(value, problem);
  if (!change) refuse("-c", value, problem);
  o.changes.push_back(*change);
  return true;
}

void check_combination(const options& o) {
  if (o.statistics && (o.json || !o.only.empty()))
    posixio::end_run(posixio::exit_status::input_error,
                     "tracehdr: -s goes with the full listing only\n" + std::string(usage));
}

}  // namespace tracehdr
