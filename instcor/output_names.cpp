/*
 * Derives the path of each trace's output and figure and refuses a run whose files would collide.
 * The outputs are settled first, then the figures named after them, and both are checked against
 * the traces, the response file and the names already taken. Inputs are matched by device and
 * inode as well as by resolved name, planned files among themselves by resolved name, since they
 * may not exist yet.
 */
#include "instcor/output_names.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <system_error>

namespace instcor {

namespace {

namespace fs = std::filesystem;

std::string file_name(const std::string& trace) { return fs::path(trace).filename().string(); }

// The name with links and dot components resolved as far as the path exists.
std::string canonical_name(const std::string& name) {
  // With an error code the filesystem calls do not throw; a name that cannot be resolved is
  // compared in the best form reached.
  std::error_code ec;
  const fs::path absolute = fs::absolute(name, ec);
  if (ec) return name;
  const fs::path p = fs::weakly_canonical(absolute, ec);
  return ec ? absolute.string() : p.string();
}

// Files known by device and inode where they exist, else by canonical name.
class file_set {
 public:
  void add(const std::string& name) {
    struct stat st;
    // The inode recognises a hard link under another name; the name below still serves when the
    // file cannot be examined.
    if (::stat(name.c_str(), &st) == 0) inodes_.insert({st.st_dev, st.st_ino});
    names_.insert(canonical_name(name));
  }
  bool contains(const std::string& name) const {
    struct stat st;
    if (::stat(name.c_str(), &st) == 0 && inodes_.contains({st.st_dev, st.st_ino})) return true;
    return names_.contains(canonical_name(name));
  }

 private:
  std::set<std::pair<dev_t, ino_t>> inodes_;
  std::set<std::string> names_;
};

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return canonical_name(a) == canonical_name(b);
}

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
  file_set inputs;
  for (const std::string& trace : options.traces) inputs.add(trace);
  for (const trace_input& trace : traces) {
    // The empty entry keeps the names in step with the traces, index for index.
    if (!trace.failure.empty()) {
      names.emplace_back();
      continue;
    }
    const std::string name = output_name(options, trace.trace_file);
    // The trace is checked as well as the output, because "dir/" with the suffix ".c" would give
    // "dir/.c", which does have a file name.
    if (file_name(trace.trace_file).empty() || file_name(name).empty()) {
      error = "no output file name for " + trace.name;
      return {};
    }
    const std::string canonical = canonical_name(name);
    if (inputs.contains(name)) {
      error = "the output " + name + " of " + trace.name + " would replace a trace";
      return {};
    }
    if (options.resp && same_file(name, *options.resp)) {
      error = "the output " + name + " of " + trace.name + " would replace the response file " + *options.resp;
      return {};
    }
    // With --outdir, a/x.sac and b/x.sac lead to the same path; the second insertion fails and
    // reveals it.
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
    if (inputs.contains(figure)) {
      error = "the figure " + figure + " would replace a trace";
      return {};
    }
    if (options.resp && same_file(figure, *options.resp)) {
      error = "the figure " + figure + " would replace the response file " + *options.resp;
      return {};
    }
    // Outputs and figures share one set: with --plot out, the output out/x has the figure
    // out/x.svg, which may already be another trace's output.
    if (!taken.insert(canonical).second) {
      error = "two files of the run would be written to " + figure;
      return {};
    }
  }
  return names;
}

}  // namespace instcor
