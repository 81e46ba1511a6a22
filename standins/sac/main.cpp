// sac: runs a command file of the kind instcor writes for picking band
// edges on the spectra of a trace and its instrument response.
//
// Exit status: success when the file has been run, failure when the command
// file cannot be read or a file could not be written back, an input error
// for a wrong command line and for picks that cannot be read from standard
// input.
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "freeform/words.h"
#include "posixio/common_options.h"
#include "posixio/error_words.h"
#include "posixio/exit_status.h"
#include "posixio/failure.h"
#include "posixio/file_io.h"
#include "standins/sac/command_line.h"
#include "standins/sac/commands.h"
#include "standins/sac/session.h"

namespace {

constexpr std::string_view usage = "usage: sac [-h] [-V] [--] COMMAND-FILE";

// The command file named on the command line, or how the run ends at once:
// with the answer to -h or -V, or with the usage.
std::variant<const char*, posixio::run_end> command_file(int argc, char** argv) {
  int first = 1;
  if (argc > 1) {
    const posixio::common_option option = posixio::common_option_of(argv[1]);
    if (option == posixio::common_option::help || option == posixio::common_option::version)
      return posixio::common_option_answer(option, "sac", usage);
    if (option == posixio::common_option::end_of_options) first = 2;
  }
  if (argc != first + 1 || (first == 1 && posixio::looks_like_option(argv[first])))
    return posixio::usage_error(usage);
  return argv[first];
}

posixio::run_end run(int argc, char** argv) {
  auto named = command_file(argc, argv);
  if (auto* end = std::get_if<posixio::run_end>(&named)) return *end;
  const char* file = std::get<const char*>(named);
  std::string text;
  if (!posixio::read_file(file, text))
    return {posixio::exit_status::failure,
            std::string("sac: cannot read command file ") + file + ": " + posixio::error_words(errno)};
  standins::sac::session run;
  for (std::string_view line : freeform::lines_of(text)) {
    if (run.finished) break;
    if (std::optional<standins::sac::command> c = standins::sac::parse_command(line))
      standins::sac::run_command(run, *c);
  }
  return {run.write_failed ? posixio::exit_status::failure : posixio::exit_status::success, {}};
}

}  // namespace

// A dialogue ended by its answers (picks that cannot be read) ends here.
int main(int argc, char** argv) {
  try {
    posixio::end_run(run(argc, argv));
  } catch (const posixio::run_ended& ended) {
    posixio::end_run(ended.why);
  }
}
