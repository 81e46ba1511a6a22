#include "instcor/output_names.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace instcor {

namespace {

namespace fs = std::filesystem;

std::string file_name(const std::string& trace) { return fs::path(trace).filename().string(); }

// The name with links and dot components resolved as far as the path exists.
std::string canonical_name(const std::string& name) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(name), ec);
  return ec ? name : p.string();
}

// The same file under another name (a hard link).
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

}  // namespace

std::string output_name(const command_line& options, const std::string& trace) {
  if (options.output) return *options.output;
  const std::string suffix = options.suffix.value_or("");
  if (options.outdir) return (fs::path(*options.outdir) / (file_name(trace) + suffix)).string();
  return trace + suffix;
}

std::string figure_name(const command_line& options, const std::string& output) {
  return (fs::path(options.plot.value_or("")) / (file_name(output) + ".svg")).string();
}

std::vector<std::string> output_names(const command_line& options, const std::vector<trace_input>& traces,
                                      std::string& error) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  std::set<std::string> inputs;
  for (const std::string& trace : options.traces) inputs.insert(canonical_name(trace));
  for (const trace_input& trace : traces) {
    if (!trace.failure.empty()) {
      names.emplace_back();
      continue;
    }
    const std::string name = output_name(options, trace.trace_file);
    if (file_name(trace.trace_file).empty() || file_name(name).empty()) {
      error = "no output file name for " + trace.name;
      return {};
    }
    const std::string canonical = canonical_name(name);
    if (inputs.contains(canonical) || same_file(name, trace.file)) {
      error = "the output " + name + " of " + trace.name + " would replace a trace";
      return {};
    }
    if (!taken.insert(canonical).second) {
      error = "two traces would be written to " + name;
      return {};
    }
    names.push_back(name);
  }
  if (!options.plot) return names;
  for (const std::string& output : names) {
    if (output.empty()) continue;
    const std::string figure = figure_name(options, output);
    const std::string canonical = canonical_name(figure);
    if (inputs.contains(canonical)) {
      error = "the figure " + figure + " would replace a trace";
      return {};
    }
    if (!taken.insert(canonical).second) {
      error = "two files of the run would be written to " + figure;
      return {};
    }
  }
  return names;
}

}  // namespace instcor
