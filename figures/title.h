#pragma once
// What a figure's title says about a trace (network, station, location,
// channel and start time), and the time axis that goes with it: seconds
// since the start when the title gives the start time, seconds of the
// file's own time (B + k * DELTA) when it cannot.
#include <optional>
#include <string>
#include <string_view>

#include "figures/start_time.h"

namespace figures {

struct trace_identity {
  std::string network;
  std::string station;
  std::string location;
  std::string channel;
  std::optional<reference_time> reference;  // none when the header leaves it undefined
};

// "IU.COLA.00.BHZ — 2013-05-24 05:40:09.019 UTC"; the fallback (a file
// name) when the trace names neither network nor station.
std::string figure_title(const trace_identity& id, double begin, std::string_view fallback = {});

struct time_axis {
  double first_x;  // the time of the first sample on the axis
  std::string label;
};
time_axis time_axis_for(const trace_identity& id, double begin);

}  // namespace figures
