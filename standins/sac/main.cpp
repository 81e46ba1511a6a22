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

#include "freeform/words.h"
#include "posixio/exit_status.h"
#include "posixio/file_io.h"
#include "posixio/program_info.h"
#include "standins/sac/command_line.h"
#include "standins/sac/commands.h"
#include "standins/sac/session.h"

int main(int argc, char** argv) {
  posixio::answer_help_or_version(argc, argv, "sac", "usage: sac COMMAND-FILE");
  if (argc != 2) posixio::end_run(posixio::exit_status::input_error, "usage: sac COMMAND-FILE");
  std::string text;
  if (!posixio::read_file(argv[1], text))
    posixio::end_run(posixio::exit_status::failure, std::string("sac: cannot read command file ") +
                                                        argv[1] + ": " + std::strerror(errno));
  standins::sac::session run;
  for (std::string_view line : freeform::lines_of(text)) {
    if (run.finished) break;
    if (std::optional<standins::sac::command> c = standins::sac::parse_command(line))
      standins::sac::run_command(run, *c);
  }
  posixio::end_run(run.write_failed ? posixio::exit_status::failure : posixio::exit_status::success);
}
