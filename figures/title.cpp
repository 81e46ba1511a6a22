/*
 * Words a trace's title and chooses its time axis. Both ask start_of, so the axis counts from the
 * start only when the title can state that start.
 */
#include "figures/title.h"

namespace figures {
namespace {

std::optional<std::string> start_of(const trace_identity& id, double begin) {
  if (!id.reference) return std::nullopt;
  return start_time_text(*id.reference, begin);
}

}  // namespace

std::string figure_title(const trace_identity& id, double begin, std::string_view fallback) {
  std::string title;
  if (!id.network.empty() || !id.station.empty())
    title = id.network + "." + id.station + "." + id.location + "." + id.channel;
  else
    title = fallback;
  if (std::optional<std::string> start = start_of(id, begin))
    title += (title.empty() ? "" : " — ") + *start + " UTC";
  return title;
}

time_axis time_axis_for(const trace_identity& id, double begin) {
  // With begin 5 and origin 20 the first sample lies at -15, and a pick at 32 is placed at 12.
  if (id.origin) return {begin - *id.origin, *id.origin, "Time since origin (s)"};
  if (start_of(id, begin)) return {0.0, begin, "Time since start (s)"};
  return {begin, 0.0, "Time (s)"};
}

std::string origin_label(const trace_identity& id) {
  return id.event_name.empty() ? "origin" : id.event_name;
}

}  // namespace figures
