/*
 * Finds a command's name in a table of handlers and runs the handler on the session, which carries
 * all state from one command to the next. Reading fills the traces that plotting, picking and
 * writing back work on, while the axis commands only store settings for the next plot. Unknown
 * commands and unusable arguments are reported as skipped and do not stop the run. Quitting and
 * failed writes set flags that the caller looks at.
 */
#include "standins/sac/commands.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "freeform/input.h"
#include "freeform/output.h"
#include "standins/sac/picking.h"
#include "standins/sac/plot_figure.h"
#include "standins/sac/text_plot.h"
#include "standins/sac/trace_files.h"

namespace standins::sac {
namespace {

using handler = std::function<void(session&, const command&)>;

void skip(const command& c, std::string_view why) {
  freeform::put_line(c.name + ": " + std::string(why) + " (skipped)");
}

// Infinity and NaN are refused even when they read as numbers, so the limits are always finite.
bool read_frequency(const std::string& word, float& value) {
  return freeform::text_reader(word).read_real(value) == freeform::read_status::ok && std::isfinite(value);
}

// An entry with no effect keeps a command from being reported as unknown.
void ignore(session&, const command&) {}

void pause(session&, const command& c) { freeform::say(c.rest.empty() ? "pausing" : c.rest); }

void read_files(session& run, const command& c) {
  if (c.words.empty()) return skip(c, "no files named");
  // The new list replaces the old one, so picks not yet written back are lost, and memory is empty
  // when none of the files can be read.
  run.traces = read_traces(c.words);
}

void limit_x(session& run, const command& c) {
  if (c.words.size() == 1 && lower_case(c.words[0]) == "off") {
    run.axes.x_limited = false;
    return;
  }
  float low = 0.0f, high = 0.0f;
  // Both words are read into locals before the axes are touched, so a bad line leaves the earlier
  // limits in force.
  if (c.words.size() != 2 || !read_frequency(c.words[0], low) || !read_frequency(c.words[1], high))
    return skip(c, "expected two frequencies or off");
  // Equal limits are refused too, as they would leave an axis of no width.
  if (!(low < high)) return skip(c, "the low limit must be below the high one");
  run.axes.x_limited = true;
  run.axes.x_low = low;
  run.axes.x_high = high;
}

// The returned handler holds copies of the two flags, because it lives on in the command table
// long after this call has returned.
handler set_axes(bool x_log, bool y_log) {
  return [=](session& run, const command&) {
    run.axes.x_log = x_log;
    run.axes.y_log = y_log;
  };
}

handler set_x_axis(bool log_axis) {
  return [=](session& run, const command&) { run.axes.x_log = log_axis; };
}

handler set_y_axis(bool log_axis) {
  return [=](session& run, const command&) { run.axes.y_log = log_axis; };
}

void plot(session& run, const command& c) {
  if (run.traces.empty()) return skip(c, "no files in memory");
  for (const trace_in_memory& trace : run.traces)
    for (const std::string& line : plot_panel(trace, run.axes)) freeform::put_line(line);
  write_plot_figure(run);
}

void pick(session& run, const command&) { pick_band_edges(run); }

void write_files(session& run, const command& c) {
  if (c.words.size() != 1 || lower_case(c.words[0]) != "over")
    return skip(c, "only \"w over\" is supported");
  if (run.traces.empty()) return skip(c, "no files in memory");
  // A failed write does not end the loop, so the remaining traces are still written; the flag
  // stays set and makes the exit status a failure.
  for (const trace_in_memory& trace : run.traces)
    if (!write_back(trace)) run.write_failed = true;
}

void finish(session& run, const command&) { run.finished = true; }

// The table is built once, at the first call. Its keys must be in lower case, since the lookup
// uses the lowered name.
const std::map<std::string, handler>& command_table() {
  static const std::map<std::string, handler> table{
      {"bd", ignore},
      {"begindevices", ignore},
      {"qdp", ignore},
      {"pause", pause},
      {"r", read_files},
      {"read", read_files},
      {"xlim", limit_x},
      {"xlog", set_x_axis(true)},
      {"xlin", set_x_axis(false)},
      {"ylog", set_y_axis(true)},
      {"ylin", set_y_axis(false)},
      {"loglog", set_axes(true, true)},
      {"linlin", set_axes(false, false)},
      {"loglin", set_axes(true, false)},
      {"linlog", set_axes(false, true)},
      {"p1", plot},
      {"plot1", plot},
      {"ppk", pick},
      {"plotpk", pick},
      {"w", write_files},
      {"write", write_files},
      {"quit", finish},
      {"exit", finish},
  };
  return table;
}

}  // namespace

void run_command(session& run, const command& c) {
  const auto& table = command_table();
  auto found = table.find(c.name);
  if (found == table.end()) {
    freeform::put_line("unknown command: " + c.written + " (skipped)");
    return;
  }
  found->second(run, c);
}

}  // namespace standins::sac
