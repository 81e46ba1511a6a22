// sac: runs a command file of the kind instcor writes for picking band
// edges on the spectra of a trace and its instrument response.
//
// Exit status: 0 when the file has been run, 1 when the command file cannot
// be read or a file could not be written back, 2 for a wrong command line
// and for picks that cannot be read from standard input.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "standins/sac/command_line.h"
#include "standins/sac/commands.h"
#include "standins/sac/session.h"

namespace {

constexpr int status_failed = 1;
constexpr int status_usage = 2;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: sac COMMAND-FILE\n", stderr);
    return status_usage;
  }
  std::ifstream file(argv[1]);
  if (!file) {
    std::fprintf(stderr, "sac: cannot read command file %s: %s\n", argv[1], std::strerror(errno));
    return status_failed;
  }
  standins::sac::session run;
  std::string line;
  while (!run.finished && std::getline(file, line)) {
    if (std::optional<standins::sac::command> c = standins::sac::parse_command(line))
      standins::sac::run_command(run, *c);
  }
  if (file.bad()) {
    std::fprintf(stderr, "sac: cannot read command file %s: %s\n", argv[1], std::strerror(errno));
    return status_failed;
  }
  return run.write_failed ? status_failed : 0;
}
