/*
 * Parses the options that take a value or end the run, and checks which options go together. Names
 * and values are checked here in full, before the caller opens a file, and a refusal comes back as
 * the end of the run instead of being printed.
 */
#include "tools/tracehdr/tracehdr_options.h"

#include <string>

#include "freeform/words.h"
#include "posixio/common_options.h"
#include "posixio/failure.h"

namespace tracehdr {
namespace {

posixio::run_end refusal(std::string_view option, std::string_view value, std::string_view cause) {
  return {posixio::exit_status::input_error,
          "tracehdr: " + std::string(option) + " " + std::string(value) + ": " + std::string(cause),
          {}};
}

std::variant<std::vector<traceio::field>, posixio::run_end> field_list(std::string_view list) {
  std::vector<traceio::field> fields;
  std::size_t start = 0;
  // With "STLA,STLO" the start goes 0, 5, 10 and the loop ends past the size of 9. The <= lets an
  // empty name after a trailing comma be looked up too, rather than dropped.
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string_view name = list.substr(start, comma - start);
    std::optional<traceio::field> f = name.size() <= 8 ? traceio::find_field(name) : std::nullopt;
    // Only the name at fault is shown, not the whole list.
    if (!f) return refusal("-f", name, "no such header field");
    fields.push_back(*f);
    start = comma + 1;
  }
  return fields;
}

}  // namespace

option_taken take_option(int argc, char** argv, int& i, options& o) {
  const std::string_view arg = argv[i];
  if (posixio::common_option option = posixio::common_option_of(arg);
      option == posixio::common_option::help || option == posixio::common_option::version)
    return posixio::common_option_answer(option, "tracehdr", usage);
  if (arg == "--json") {
    o.json = true;
    return true;
  }
  if (arg != "-c" && arg != "-f") return false;
  if (i + 1 >= argc) return posixio::run_end{posixio::exit_status::input_error, std::string(usage), {}};
  // The next argument is the value whatever it looks like, even with a leading dash; i moves past
  // it so that the caller does not take it for a file.
  const std::string_view value = argv[++i];
  if (arg == "-f") {
    auto fields = field_list(value);
    if (auto* end = std::get_if<posixio::run_end>(&fields)) return *end;
    // A second -f replaces the fields of the first, whereas each -c adds to the changes.
    o.only = std::get<std::vector<traceio::field>>(fields);
    return true;
  }
  std::string problem;
  std::optional<traceio::field_change> change = traceio::parse_field_change(value, problem);
  if (!change) return refusal("-c", value, problem);
  o.changes.push_back(*change);
  return true;
}

std::optional<posixio::run_end> check_combination(const options& o) {
  // The listings of --json and -f have no place for the statistics.
  if (o.statistics && (o.json || !o.only.empty()))
    return posixio::run_end{posixio::exit_status::input_error,
                            "tracehdr: -s goes with the full listing only\n" + std::string(usage), {}};
  return std::nullopt;
}

}  // namespace tracehdr
