#pragma once
// Where everything of the correction figure goes: the plot area of each
// of its five panels, the axes they share, and the labels of the band
// edges and of the times the header marks, placed so that none overlaps
// another or leaves its panel. The figure is drawn from this layout, and
// the layout can be checked on its own.
#include <array>

#include "figures/correction_figure_data.h"
#include "figures/label_layout.h"
#include "figures/plot_area.h"
#include "figures/style.h"
#include "figures/time_marks.h"
#include "figures/title.h"

namespace figures {

using trace_panel_layout = marked_time_axis;

struct correction_layout {
  double width;
  double height;
  time_axis time;
  trace_panel_layout raw;
  trace_panel_layout corrected;
  box spectra;
  box response;
  box phase;
  axis_scale frequency;  // of the spectra, the response and the phase
  label_rows edge_labels;  // T6 .. T9, in the response panel
};

correction_layout lay_out_correction_figure(const correction_figure_data& data,
                                            const figure_style& style = house_style);

// "T7 12.5 Hz": an edge's label, named as the header names it (T6 .. T9),
// with three significant digits.
std::string band_edge_label(int edge, float frequency);

}  // namespace figures
