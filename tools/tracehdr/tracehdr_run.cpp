/*
 * Runs the program from its arguments to its exit status. The arguments are parsed to the end
 * before any trace file is opened, so a bad option leaves all files untouched. After that a single
 * trace is drawn, or each file in turn is changed, listed or both. A file that fails is reported
 * on the error stream and the loop goes on to the next; two flags, one for reading and changing
 * and one for writing the listing, carry the failures to the end of the run.
 */
#include "tools/tracehdr/tracehdr_run.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "figures/trace_files.h"
#include "mseedio/miniseed.h"
#include "mseedio/trace_files.h"
#include "posixio/file_io.h"
#include "tools/tracehdr/header_edit.h"
#include "tools/tracehdr/header_listing.h"
#include "tools/tracehdr/read_failure.h"
#include "tools/tracehdr/sample_statistics.h"
#include "tools/tracehdr/tracehdr_options.h"
#include "traceio/errors.h"
#include "traceio/trace.h"

namespace tracehdr {
namespace {


// Builds the whole line first and hands it over in one call. Its own failure is ignored, as there
// is nowhere left to report it.
void report(const std::string& name, std::string_view cause) {
  posixio::write_all(2, "tracehdr: " + name + ": " + std::string(cause) + "\n");
}

// Draws one trace as an SVG figure; false when the trace cannot be read or
// the figure cannot be written.
bool plot_trace(const std::string& figure, const std::string& title, const traceio::trace& t) {
  if (!figures::write_trace_file_figure(figure, {title, &t.header, t.samples})) {
    report(figure, "cannot write the figure");
    return false;
  }
  return true;
}

// A miniSEED file is drawn when it holds one channel.
bool plot_miniseed(const std::string& figure, const std::string& name) {
  mseedio::miniseed_file file = mseedio::read_traces(name);
  if (file.error != 0) {
    report(name, file.failure);
    return false;
  }
  // Zero channels are refused here as well, so front() below has an element.
  if (file.channels.size() != 1) {
    report(name, "holds " + std::to_string(file.channels.size()) + " channels; --plot draws one trace");
    return false;
  }
  const mseedio::channel_trace& c = file.channels.front();
  const std::string title = name + ":" + mseedio::channel_name(c.id);
  // The file may have been read while its one channel failed; the trace may be used only after
  // this check.
  if (!c.ok()) {
    report(title, c.failure);
    return false;
  }
  return plot_trace(figure, title, *c.trace);
}

// The format is decided by the file itself: what is not miniSEED is read as a SAC trace, and a
// failure is worded accordingly.
bool plot_file(const std::string& figure, const std::string& name) {
  if (mseedio::is_miniseed_file(name)) return plot_miniseed(figure, name);
  traceio::outcome<traceio::trace> t = traceio::read_trace(name, traceio::sources::streams_too);
  if (!t.ok()) {
    report(name, tracehdr::read_failure(t.error()));
    return false;
  }
  return plot_trace(figure, name, *t);
}

// The listing of one trace under its name; the samples are needed for the
// statistics only.
std::string listing_text(const std::string& name, const traceio::header& h, const traceio::trace* t,
                         const options& o) {
  // t must point to a trace when statistics are asked for; otherwise it is not used and may be
  // null. Testing statistics first hides no other option, because check_combination has refused -s
  // with --json or -f.
  if (o.statistics)
    return name + "\n" + tracehdr::list_header(h, o.every_field) + tracehdr::sample_statistics(*t);
  // Tested before the list of fields, so --json with -f gives an object of just those fields.
  if (o.json) return tracehdr::json_object(name, h, o.only);
  if (!o.only.empty()) return tracehdr::list_fields(name, h, o.only);
  return name + "\n" + tracehdr::list_header(h, o.every_field);
}

// The listing of one file, or the error number of its read.
traceio::outcome<std::string> listing_of(const std::string& name, const options& o) {
  // The whole trace is read only for the statistics; any other listing needs just the header,
  // which spares reading the samples of a long file.
  if (o.statistics) {
    traceio::outcome<traceio::trace> t = traceio::read_trace(name, traceio::sources::streams_too);
    if (!t.ok()) return traceio::outcome<std::string>::failure(t.error());
    return listing_text(name, t->header, &*t, o);
  }
  traceio::outcome<traceio::header> h = traceio::read_header(name, traceio::sources::streams_too);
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
      // One bad channel does not keep the others from being listed.
      continue;
    }
    // The write stands before the && so that it is still tried after an earlier one has failed;
    // the other way round, the first failure would silence the channels that follow.
    all_written =
        posixio::write_all(1, listing_text(channel, c.trace->header, &*c.trace, o)) && all_written;
  }
  return all_read;
}

posixio::run_end usage_end() { return {posixio::exit_status::input_error, std::string(usage), {}}; }

posixio::run_end status_end(bool all_done) {
  return {all_done ? posixio::exit_status::success : posixio::exit_status::failure, {}, {}};
}

// True when the option was taken, or when it ends the run (end then set).
bool is_taken(const tracehdr::option_taken& taken, std::optional<posixio::run_end>& end) {
  if (const auto* e = std::get_if<posixio::run_end>(&taken)) {
    end = *e;
    return true;
  }
  return std::get<bool>(taken);
}

}  // namespace

posixio::run_end tracehdr_run(int argc, char** argv) {
  options o;
  std::optional<posixio::run_end> end;
  bool options_done = false;
  std::vector<std::string> files;
  // Options and files may be mixed in any order until "--"; after it every argument is a file,
  // even one that starts with a dash.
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
    } else if (!options_done && is_taken(tracehdr::take_option(argc, argv, i, o), end)) {
      if (end) return *end;
    } else if (!options_done && arg.size() > 1 && arg.front() == '-') {
      return usage_end();
    } else {
      files.emplace_back(arg);
    }
  }
  // A figure is drawn from exactly one file, and --plot goes neither with a listing option nor
  // with -c.
  if (files.empty() || (o.figure && (files.size() != 1 || o.lists() || !o.changes.empty())))
    return usage_end();
  if (std::optional<posixio::run_end> refused = tracehdr::check_combination(o)) return *refused;
  if (o.figure) return status_end(plot_file(*o.figure, files.front()));

  bool all_read = true;
  bool all_written = true;
  for (const std::string& name : files) {
    if (mseedio::is_miniseed_file(name)) {
      if (!o.changes.empty()) {
        // Decided per file, so SAC files named in the same run are still changed.
        report(name, "a miniSEED file cannot be changed, only SAC files can");
        all_read = false;
      } else {
        // The call comes first so that each file is listed even after an earlier one has failed.
        all_read = list_channels(name, o, all_written) && all_read;
      }
      continue;
    }
    if (!o.changes.empty()) {
      if (std::optional<std::string> problem = tracehdr::edit_header(name, o.changes)) {
        report(name, *problem);
        all_read = false;
        // A file that could not be changed is not listed either.
        continue;
      }
      // With -c alone a successful change is silent. With a listing option the file is read again
      // below, so the listing shows what the file now holds.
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
  // A listing that could not be written takes precedence over files that could not be read, which
  // have had their own messages by now.
  if (!all_written)
    return {posixio::exit_status::failure, "tracehdr: error writing the listing", {}};
  return status_end(all_read);
}

}  // namespace tracehdr
