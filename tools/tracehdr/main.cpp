// tracehdr: lists or sets the header fields of SAC trace files, lists the
// traces of miniSEED files, or draws one trace.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "figures/trace_files.h"
#include "mseedio/miniseed.h"
#include "mseedio/trace_files.h"
#include "posixio/exit_status.h"
#include "posixio/file_io.h"
#include "tools/tracehdr/header_edit.h"
#include "tools/tracehdr/header_listing.h"
#include "tools/tracehdr/read_failure.h"
#include "tools/tracehdr/sample_statistics.h"
#include "tools/tracehdr/tracehdr_options.h"
#include "traceio/errors.h"
#include "traceio/trace.h"

namespace {

using tracehdr::options;
using tracehdr::usage;

void report(const std::string& name, std::string_view cause) {
  posixio::write_all(2, "tracehdr: " + name + ": " + std::string(cause) + "\n");
}

// Draws one trace as an SVG figure; false when the trace cannot be read or
// the figure cannot be written.
bool plot_file(const std::string& figure, const std::string& name) {
  mseedio::trace_file file = mseedio::read_trace_file(name);
  if (file.error != 0) {
    report(name, file.failure.empty() ? tracehdr::read_failure(file.error) : file.failure);
    return false;
  }
  if (file.traces.size() != 1) {
    report(name,
           "holds " + std::to_string(file.traces.size()) + " channels; --plot draws one trace");
    return false;
  }
  const mseedio::channel_trace& t = file.traces.front();
  const std::string title =
      file.format == mseedio::trace_format::sac ? name : name + ":" + mseedio::channel_name(t.id);
  if (!t.ok()) {
    report(title, t.failure);
    return false;
  }
  if (!figures::write_trace_file_figure(figure, {title, &t.trace->header, t.trace->samples})) {
    report(figure, "cannot write the figure");
    return false;
  }
  return true;
}

// The listing of one trace under its name; the samples are needed for the
// statistics only.
std::string listing_text(const std::string& name, const traceio::header& h, const traceio::trace* t,
                         const options& o) {
  if (o.statistics)
    return name + "\n" + tracehdr::list_header(h, o.every_field) + tracehdr::sample_statistics(*t);
  if (o.json) return tracehdr::json_object(name, h, o.only);
  if (!o.only.empty()) return tracehdr::list_fields(name, h, o.only);
  return name + "\n" + tracehdr::list_header(h, o.every_field);
}

// The listing of one file, or the error number of its read.
traceio::outcome<std::string> listing_of(const std::string& name, const options& o) {
  if (o.statistics) {
    traceio::outcome<traceio::trace> t = traceio::read_trace(name);
    if (!t.ok()) return traceio::outcome<std::string>::failure(t.error());
    return listing_text(name, t->header, &*t, o);
  }
  traceio::outcome<traceio::header> h = traceio::read_header(name);
  if (!h.ok()) return traceio::outcome<std::string>::failure(h.error());
  return listing_text(name, *h, nullptr, o);
}

// Each channel of a miniSEED file listed as FILE:NET.STA.LOC.CHA with the
// header of its trace, a channel that cannot be read reported; false when
// any could not be.
bool list_channels(const std::string& name, const options& o, bool& all_written) {
  mseedio::miniseed_file file = mseedio::read_traces(name);
  if (file.error != 0) {
    report(name, file.failure);
    return false;
  }
  bool all_read = true;
  for (const mseedio::channel_trace& c : file.channels) {
    const std::string channel = name + ":" + mseedio::channel_name(c.id);
    if (!c.ok()) {
      report(channel, c.failure);
      all_read = false;
      continue;
    }
    all_written =
        posixio::write_all(1, listing_text(channel, c.trace->header, &*c.trace, o)) && all_written;
  }
  return all_read;
}

}  // namespace

int main(int argc, char** argv) {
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
    } else if (!options_done && tracehdr::take_option(argc, argv, i, o)) {
    } else if (!options_done && arg.size() > 1 && arg.front() == '-') {
      posixio::end_run(posixio::exit_status::input_error, usage);
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.empty() || (o.figure && (files.size() != 1 || o.lists() || !o.changes.empty())))
    posixio::end_run(posixio::exit_status::input_error, usage);
  tracehdr::check_combination(o);
  if (o.figure)
    posixio::end_run(plot_file(*o.figure, files.front()) ? posixio::exit_status::success
                                                          : posixio::exit_status::failure);

  bool all_read = true;
  bool all_written = true;
  for (const std::string& name : files) {
    if (mseedio::is_miniseed_file(name)) {
      if (!o.changes.empty()) {
        report(name, "a miniSEED file cannot be changed, only SAC files can");
        all_read = false;
      } else {
        all_read = list_channels(name, o, all_written) && all_read;
      }
      continue;
    }
    if (!o.changes.empty()) {
      if (std::optional<std::string> problem = tracehdr::edit_header(name, o.changes)) {
        report(name, *problem);
        all_read = false;
        continue;
      }
      if (!o.lists()) continue;
    }
    traceio::outcome<std::string> listing = listing_of(name, o);
    if (listing.ok()) {
      all_written = posixio::write_all(1, *listing) && all_written;
    } else {
      report(name, tracehdr::read_failure(listing.error()));
      all_read = false;
    }
  }
  if (!all_written)
    posixio::end_run(posixio::exit_status::failure, "tracehdr: error writing the listing");
  posixio::end_run(all_read ? posixio::exit_status::success : posixio::exit_status::failure);
}
