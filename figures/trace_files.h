#pragma once
// Figures of SAC trace files as read (name, header and samples): the
// header gives the title, the timing and the unit of the amplitude axis
// (IDEP: IDISP nm, IVEL nm/s, IACC nm/s², IVOLTS V, IUNKN or undefined
// counts, any other value its name).
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "figures/figure_file.h"
#include "figures/plot_area.h"
#include "figures/title.h"
#include "traceio/header.h"

namespace figures {

struct trace_file_view {
  std::string name;
  const traceio::header* header;
  std::span<const float> samples;
  // A spectrum runs from B in steps of DELTA Hz; a seismogram in seconds.
  bool spectrum = false;
};

trace_identity identity_of(const traceio::header& h);
std::string unit_of(const traceio::header& h);

// One trace against time, titled with its network, station, location,
// channel and start time (or its name).
std::string trace_file_figure(const trace_file_view& file);

// A panel per file, top to bottom, headed by its name; window, when given,
// limits the x axis of every panel.
std::string trace_files_figure(std::string_view title, std::span<const trace_file_view> files,
                               std::optional<axis_scale> window = std::nullopt);

// The figure of one trace against time, written to path (see
// figure_file.h).
bool write_trace_file_figure(const std::string& path, const trace_file_view& file);

}  // namespace figures
