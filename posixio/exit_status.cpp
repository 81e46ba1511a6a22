/*
 * Ends the process by one path: the overloads for failure and run_end lead to the first, which
 * flushes standard output before it writes the message, so an answer precedes its error.
 */
#include "posixio/exit_status.h"

#include "posixio/failure.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace posixio {

void end_run(exit_status status, std::string_view message) {
  std::fflush(stdout);
  if (!message.empty()) {
    std::string line(message);
    line += '\n';
    std::fputs(line.c_str(), stderr);
  }
  std::fflush(stderr);
  std::exit(static_cast<int>(status));
}

void end_run(const failure& why) { end_run(why.status, why.message); }

void end_run(const run_end& end) {
  if (!end.output.empty()) {
    std::fputs(end.output.c_str(), stdout);
  }
  end_run(end.status, end.message);
}

}  // namespace posixio
