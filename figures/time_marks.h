#pragma once
// The times a trace's header marks, drawn on its time axis: the origin of
// the event (O) as a solid line labelled with the event's name, the picks
// (T0 .. T5, A) as dashed lines labelled with their names, the labels in
// rows at the top of the panel (label_layout.h). An origin a little
// before the first sample (or after the last) is brought onto the axis.
#include <vector>

#include "figures/label_layout.h"
#include "figures/plot_area.h"
#include "figures/style.h"
#include "figures/svg_document.h"
#include "figures/title.h"

namespace figures {

struct marked_time_axis {
  box frame;
  axis_scale time;
  label_rows marks;            // the origin first when it shows, then the picks
  std::vector<double> mark_x;  // the line of each mark, in the order of the labels
  bool first_is_origin = false;
};

// The series on the axis `axis` (time_axis_for) in the plot area `frame`.
marked_time_axis mark_time_axis(const box& frame, const even_series& series, const time_axis& axis,
                                const trace_identity& id, const figure_style& style);

void draw_time_marks(svg_document& svg, const marked_time_axis& marked, const figure_style& style);

}  // namespace figures
