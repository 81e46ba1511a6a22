/*
 * Carries a run from its arguments to the correction of its traces, returning at the first step
 * that fails. Parsing comes first, then the trace-file messages, the list of inputs, the names of
 * the outputs, their directories and last the response lookup. The lookup is stored in the
 * options, which go to correct_traces with the inputs and outputs. Usage errors carry the usage
 * text and the input_error status.
 */
#include "instcor/command_line_run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "instcor/batch.h"
#include "instcor/command_line.h"
#include "instcor/output_names.h"
#include "instcor/response_lookup.h"
#include "instcor/trace_inputs.h"
#include "posixio/common_options.h"
#include "traceio/messages_directory.h"
#include "traceio/sac.h"

namespace instcor {

namespace {

posixio::failure usage_error(const std::string& message) {
  return {"instcor: " + message + "\n" + usage_text(), posixio::exit_status::input_error, {}};
}

posixio::status make_directory(const std::string& dir, const std::string& what) {
  std::error_code ec;
  // Success is judged by ec, not by the returned bool, which is false for a directory that already
  // exists.
  std::filesystem::create_directories(dir, ec);
  if (!ec) return posixio::done{};
  return posixio::failure{"instcor: cannot make the " + what + " " + dir + ": " + ec.message(),
                          posixio::exit_status::failure, {}};
}

}  // namespace

posixio::result<int> command_line_run(const std::vector<std::string>& args) {
  const parsed_command_line parsed = parse_command_line(args);
  if (!parsed.error.empty()) return usage_error(parsed.error);
  // A copy that can be changed, since the response lookup is added to it below.
  command_line options = parsed.options;
  // Answered before the check of SACAUX, so help and version work without it.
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
    return posixio::failure{"instcor: SACAUX is not set (the directory of the trace-file messages)",
                            posixio::exit_status::failure, {}};
  // Read once, before the threads that use them start.
  if (auto loaded = traceio::load_messages(); !loaded.ok()) return loaded.error();

  const std::vector<trace_input> inputs = trace_inputs(options.traces);
  if (options.output && inputs.size() > 1)
    return usage_error("--output names the output of one trace only; " + options.traces.front() + " holds " +
                       std::to_string(inputs.size()) + " channels");
  std::string error;
  // Names are settled before any directory is made, so a usage error here leaves none behind.
  const std::vector<std::string> outputs = output_names(options, inputs, error);
  if (!error.empty()) return usage_error(error);
  if (options.outdir)
    if (auto made = make_directory(*options.outdir, "output directory"); !made.ok()) return made.error();
  // With "a/b/out.sac" the directory a/b is made; a bare "out.sac" has an empty parent path and
  // needs none.
  if (options.output)
    if (const std::string dir = std::filesystem::path(*options.output).parent_path().string(); !dir.empty())
      if (auto made = make_directory(dir, "output directory"); !made.ok()) return made.error();
  if (options.plot)
    if (auto made = make_directory(*options.plot, "directory of the figures"); !made.ok()) return made.error();
  // A directory or a whole network's document is read once for all traces.
  options.responses = std::make_shared<const response_lookup>(options.resp);
  return correct_traces(options, inputs, outputs);
}

}  // namespace instcor
