/*
 * Composes a whole figure: stacks the plot areas, paints background and title, then draws each
 * panel in a group of its own. The order within a panel matters: the x range is settled first,
 * marks may extend it, the y range is taken over the result, and the depth of the mark labels is
 * allowed for last.
 */
#include "figures/trace_figure.h"

#include <cmath>

#include "figures/panel.h"
#include "figures/svg_document.h"
#include "figures/time_marks.h"

namespace figures {
namespace {

axis_scale shown_x(const trace_panel& p, bool logarithmic) {
  if (!p.x_window) return x_extent(p.series, logarithmic);
  axis_scale x = *p.x_window;
  x.logarithmic = logarithmic;
  // A logarithmic axis cannot start at or below zero, so the series supplies the low end. If the
  // window is then empty or not finite, it is dropped for the full extent.
  if (logarithmic && !(x.low > 0)) x.low = x_extent(p.series, true).low;
  if (!(x.high > x.low) || !std::isfinite(x.low) || !std::isfinite(x.high))
    return x_extent(p.series, logarithmic);
  return x;
}

}  // namespace

std::string compose_trace_figure(const trace_figure& figure, const figure_style& style) {
  std::vector<double> heights(figure.panels.size(), style.trace_plot_height);
  stacked_layout layout = stack_panels(heights, style);
  svg_document svg(layout.width, layout.height, style.font_family);
  svg.fill({0, 0, layout.width, layout.height}, style.background);
  draw_title(svg, figure.title, style);
  for (std::size_t i = 0; i < figure.panels.size(); ++i) {
    const trace_panel& p = figure.panels[i];
    bool spectrum = p.kind == trace_kind::spectrum;
    axis_scale x = shown_x(p, spectrum);
    std::optional<marked_time_axis> marks;
    // Marking may move an end of the axis to the origin, which would override a window the caller
    // gave.
    if (p.marked && !spectrum && !p.x_window) {
      marks = mark_time_axis(layout.frames[i], p.series, p.marked_axis, *p.marked, style);
      x = marks->time;
    }
    axis_scale y = value_extent(p.series, x, spectrum);
    if (marks) y = with_room_above(y, layout.frames[i].height, marks->marks.depth);
    std::string x_label = !p.x_label.empty() ? p.x_label : spectrum ? "Frequency (Hz)" : "Time (s)";
    panel_content content{p.heading,
                          {},
                          p.series,
                          x,
                          y,
                          x_label,
                          p.y_label,
                          {spectrum ? style.spectrum : style.trace,
                           spectrum ? style.spectrum_width : style.trace_width}};
    svg.open_group("panel", "panel-" + std::to_string(i + 1));
    draw_panel(svg, layout.frames[i], content, style);
    if (marks) draw_time_marks(svg, *marks, style);
    svg.close_group();
  }
  return svg.finish();
}

}  // namespace figures
