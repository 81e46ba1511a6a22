#pragma once
// What a run keeps between commands: the files read, with their headers and
// samples, and the plot settings.
#include <string>
#include <vector>

#include "traceio/header.h"

namespace standins::sac {

struct trace_in_memory {
  std::string name;
  traceio::header header;
  std::vector<float> samples;
};

struct plot_axes {
  bool x_log = false;
  bool y_log = false;
  bool x_limited = false;
  float x_low = 0.0f;
  float x_high = 0.0f;
};

struct session {
  std::vector<trace_in_memory> traces;
  plot_axes axes;
  int figures_written = 0;
  bool write_failed = false;
  bool finished = false;
};

}  // namespace standins::sac
