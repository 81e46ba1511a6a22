/*
 * Puts a trace's origin and picks on its time axis in two steps. mark_time_axis settles the range,
 * drops the marks outside it and lays out the labels; draw_time_marks draws that result later, so
 * the trace can be drawn in between. An origin that shows is first in mark_x, which is how its
 * line is told from those of the picks.
 */
#include "figures/time_marks.h"

namespace figures {
namespace {

// How far off the trace, as a fraction of its length, an origin is still
// brought onto the axis; one further away is left off, the axis still
// counting from it.
constexpr double origin_reach = 0.25;

axis_scale time_range(const even_series& series, const trace_identity& id) {
  axis_scale x = x_extent(series, false);
  if (!id.origin) return x;
  double reach = origin_reach * (x.high - x.low);
  // From 10 to 50 the reach is 10, so the axis is extended to 0; from 11 to 50 it is 9.75 and the
  // axis stays.
  if (x.low > 0 && x.low <= reach) x.low = 0;
  if (x.high < 0 && -x.high <= reach) x.high = 0;
  return x;
}

}  // namespace

marked_time_axis mark_time_axis(const box& frame, const even_series& series, const time_axis& axis,
                                const trace_identity& id, const figure_style& style) {
  marked_time_axis m{frame, time_range(series, id), {}, {}, false};
  plot_area area(frame, m.time, {0, 1});
  m.time = area.x();
  auto inside = [&](double t) { return t >= m.time.low && t <= m.time.high; };
  std::vector<label_request> requests;
  // The origin is looked for at zero, so the axis must count from it, as the one from
  // time_axis_for does.
  if (id.origin && inside(0.0)) {
    requests.push_back({origin_label(id), area.x_position(0.0), side::right});
    m.first_is_origin = true;
  }
  for (const time_mark& pick : id.picks) {
    double t = pick.time - axis.shift;
    if (inside(t)) requests.push_back({pick.label, area.x_position(t), side::right});
  }
  for (const label_request& r : requests) m.mark_x.push_back(r.x);
  m.marks = place_labels(frame, requests, style.annotation_size);
  return m;
}

void draw_time_marks(svg_document& svg, const marked_time_axis& m, const figure_style& style) {
  for (std::size_t i = 0; i < m.mark_x.size(); ++i) {
    bool origin = m.first_is_origin && i == 0;
    stroke s{origin ? style.origin_mark : style.pick_mark, style.mark_width,
             origin ? std::string_view{} : style.dash};
    svg.line({m.mark_x[i], m.frame.y}, {m.mark_x[i], m.frame.bottom()}, s);
  }
  text_format text{style.annotation_size, style.ink, anchor::start, false, 0, style.background};
  for (const placed_label& l : m.marks.labels) svg.text(l.baseline_start, l.text, text);
}

}  // namespace figures
