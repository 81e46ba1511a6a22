/*
 * Answers a help or version request in the first argument and ends the run; with anything else
 * there it returns, even if -h comes later.
 */
#include "posixio/program_info.h"

#include <string>

#include "posixio/exit_status.h"
#include "posixio/file_io.h"

namespace posixio {

std::string_view project_version() { return SEISMO_VERSION; }

void answer_help_or_version(int argc, char** argv, std::string_view program, std::string_view usage) {
  if (argc < 2) return;
  const std::string_view first = argv[1];
  std::string text;
  if (first == "-h" || first == "--help") {
    text = std::string(usage);
  } else if (first == "-V" || first == "--version") {
    text = std::string(program) + " (seismo-tools) " + std::string(project_version());
  } else {
    return;
  }
  if (text.empty() || text.back() != '\n') text += '\n';
  // Goes straight to descriptor 1, ahead of text still buffered in stdout.
  write_all(1, text);
  end_run(exit_status::success);
}

}  // namespace posixio
