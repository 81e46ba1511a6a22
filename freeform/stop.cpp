#include "freeform/stop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace freeform {

namespace {
[[noreturn]] void end_run(std::string_view line, int status) {
  std::fflush(stdout);
  if (!line.empty()) {
    std::string text(line);
    text += '\n';
    std::fputs(text.c_str(), stderr);
  }
  std::fflush(stderr);
  std::exit(status);
}
}  // namespace

void stop(std::string_view message) { end_run("STOP " + std::string(message), 0); }

void stop() { end_run({}, 0); }

void input_error(std::string_view message) { end_run(message, input_error_status); }

}  // namespace freeform
