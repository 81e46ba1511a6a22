#pragma once
// What a figure's title says about a trace (network, station, location,
// channel and start time), the times its header marks (the origin of the
// event, the picks), and the time axis that goes with them: seconds since
// the origin when the header gives one, seconds since the start when the
// title gives the start time, seconds of the file's own time
// (B + k * DELTA) otherwise.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "figures/start_time.h"

namespace figures {

// A time the header marks, in the file's own time (as B).
struct time_mark {
  std::string label;  // "T0", "A", or with the pick's name: "T1 P"
  double time;
};

struct trace_identity {
  std::string network;
  std::string station;
  std::string location;
  std::string channel;
  std::optional<reference_time> reference;  // none when the header leaves it undefined
  std::optional<double> origin;             // O
  std::string event_name;                   // KEVNM; empty when undefined
  std::vector<time_mark> picks;             // T0 .. T5 and A, those defined
};

// "IU.COLA.00.BHZ — 2013-05-24 05:40:09.019 UTC"; the fallback (a file
// name) when the trace names neither network nor station.
std::string figure_title(const trace_identity& id, double begin, std::string_view fallback = {});

struct time_axis {
  double first_x;  // the time of the first sample on the axis
  double shift;    // subtracted from a time of the file to place it on the axis
  std::string label;
};
time_axis time_axis_for(const trace_identity& id, double begin);

// The origin's mark: the event's name, or "origin".
std::string origin_label(const trace_identity& id);

}  // namespace figures
