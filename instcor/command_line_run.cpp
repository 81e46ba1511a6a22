#include "instcor/command_line_run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "instcor/batch.h"
#include "instcor/command_line.h"
#include "instcor/output_names.h"
#include "posixio/exit_status.h"
#include "posixio/common_options.h"
#include "traceio/messages_directory.h"

namespace instcor {

namespace {

[[noreturn]] void usage_error(const std::string& message) {
  posixio::end_run(posixio::exit_status::input_error, "instcor: " + message + "\n" + usage_text());
}

void make_directory(const std::string& dir, const std::string& what) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec)
    posixio::end_run(posixio::exit_status::failure,
                     "instcor: cannot make the " + what + " " + dir + ": " + ec.message());
}

}  // namespace

int command_line_run(const std::vector<std::string>& args) {
  const parsed_command_line parsed = parse_command_line(args);
  if (!parsed.error.empty()) usage_error(parsed.error);
  const command_line& options = parsed.options;
  if (options.help) {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("instcor (seismo-tools) %s\n", std::string(posixio::project_version()).c_str());
    return 0;
  }

  // Every trace would fail alike without the trace-file layer's messages.
  if (!traceio::messages_directory())
    posixio::end_run(posixio::exit_status::failure, "instcor: SACAUX is not set (the directory of the trace-file messages)");

  std::string error;
  const std::vector<std::string> outputs = output_names(options, error);
  if (!error.empty()) usage_error(error);
  if (options.outdir) make_directory(*options.outdir, "output directory");
  if (options.plot) make_directory(*options.plot, "directory of the figures");
  return correct_traces(options, outputs);
}

}  // namespace instcor
