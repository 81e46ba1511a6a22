#pragma once
// Figures of traces: one panel per trace, top to bottom, under a title. A
// seismogram is drawn against time on linear axes, a spectrum against
// frequency on logarithmic ones.
#include <optional>
#include <string>
#include <vector>

#include "figures/plot_area.h"
#include "figures/style.h"
#include "figures/title.h"

namespace figures {

enum class trace_kind { seismogram, spectrum };

struct trace_panel {
  std::string heading;
  even_series series;  // points into the caller's samples
  trace_kind kind = trace_kind::seismogram;
  std::string x_label;  // empty: "Time (s)" or "Frequency (Hz)"
  std::string y_label;  // for example "Velocity (nm/s)"
  // The x range shown; all of the series when not given.
  std::optional<axis_scale> x_window;
  // A seismogram's origin and picks, marked on its time axis (time_marks.h)
  // when given, with the axis the series is drawn on.
  std::optional<trace_identity> marked;
  time_axis marked_axis{};
};

struct trace_figure {
  std::string title;
  std::vector<trace_panel> panels;
};

std::string compose_trace_figure(const trace_figure& figure,
                                 const figure_style& style = house_style);

}  // namespace figures
