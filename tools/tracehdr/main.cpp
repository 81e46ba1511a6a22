// tracehdr: lists the header fields of SAC trace files, or draws one trace.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "figures/trace_files.h"
#include "posixio/exit_status.h"
#include "posixio/file_io.h"
#include "posixio/program_info.h"
#include "tools/tracehdr/header_listing.h"
#include "tools/tracehdr/sample_statistics.h"
#include "traceio/errors.h"
#include "traceio/trace.h"

namespace {

constexpr std::string_view usage =
    "usage: tracehdr [-a] [-s] FILE...\n"
    "       tracehdr --plot FIGURE.svg TRACE";

std::string_view reason(int nerr) {
  switch (nerr) {
    case traceio::err_not_sac:
      return "not in sac format, nor byteswapped sac format.";
    case traceio::err_short_file:
      return "file is shorter than its header and data";
    case traceio::err_bad_npts:
      return "number of points (NPTS) is negative or too large";
    default:
      return "cannot be opened or read";
  }
}

struct options {
  bool every_field = false;
  bool statistics = false;
  std::optional<std::string> figure;  // --plot: the SVG file to draw the trace in
};

void report(const std::string& name, std::string_view cause) {
  posixio::write_all(2, "tracehdr: " + name + ": " + std::string(cause) + "\n");
}

// Draws one trace as an SVG figure; false when the trace cannot be read or
// the figure cannot be written.
bool plot_file(const std::string& figure, const std::string& name) {
  traceio::outcome<traceio::trace> t = traceio::read_trace(name);
  if (!t.ok()) {
    report(name, reason(t.error()));
    return false;
  }
  if (!figures::write_trace_file_figure(figure, {name, &t->header, t->samples})) {
    report(figure, "cannot write the figure");
    return false;
  }
  return true;
}

// The listing of one file, or the error number of its read.
traceio::outcome<std::string> listing_of(const std::string& name, const options& o) {
  if (o.statistics) {
    traceio::outcome<traceio::trace> t = traceio::read_trace(name);
    if (!t.ok()) return traceio::outcome<std::string>::failure(t.error());
    return name + "\n" + tracehdr::list_header(t->header, o.every_field) +
           tracehdr::sample_statistics(*t);
  }
  traceio::outcome<traceio::header> h = traceio::read_header(name);
  if (!h.ok()) return traceio::outcome<std::string>::failure(h.error());
  return name + "\n" + tracehdr::list_header(*h, o.every_field);
}

}  // namespace

int main(int argc, char** argv) {
  posixio::answer_help_or_version(argc, argv, "tracehdr", usage);
  options o;
  bool options_done = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && arg == "-a") {
      o.every_field = true;
    } else if (!options_done && arg == "-s") {
      o.statistics = true;
    } else if (!options_done && arg == "--plot" && i + 1 < argc) {
      o.figure = argv[++i];
    } else if (!options_done && arg.size() > 1 && arg.front() == '-') {
      posixio::end_run(posixio::exit_status::input_error, usage);
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.empty() || (o.figure && (files.size() != 1 || o.every_field || o.statistics)))
    posixio::end_run(posixio::exit_status::input_error, usage);
  if (o.figure)
    posixio::end_run(plot_file(*o.figure, files.front()) ? posixio::exit_status::success
                                                          : posixio::exit_status::failure);

  bool all_read = true;
  bool all_written = true;
  for (const std::string& name : files) {
    traceio::outcome<std::string> listing = listing_of(name, o);
    if (listing.ok()) {
      all_written = posixio::write_all(1, *listing) && all_written;
    } else {
      report(name, reason(listing.error()));
      all_read = false;
    }
  }
  if (!all_written)
    posixio::end_run(posixio::exit_status::failure, "tracehdr: error writing the listing");
  posixio::end_run(all_read ? posixio::exit_status::success : posixio::exit_status::failure);
}
