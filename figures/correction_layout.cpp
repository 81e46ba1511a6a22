#include "figures/correction_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace figures {
namespace {

// Room on a logarithmic frequency axis beyond an edge that lies outside
// the bins, so that its line and label still show.
constexpr double edge_room = 1.25;

bool drawable(float frequency) { return frequency > 0 && std::isfinite(frequency); }

axis_scale frequency_range(const correction_figure_data& d) {
  even_series bins{d.response_amplitude, 0.0, d.df};
  if (d.response_amplitude.empty()) bins.values = d.raw_spectrum;
  axis_scale x = x_extent(bins, true);
  auto widen = [&](const std::array<float, 4>& edges) {
    for (float f : edges)
      if (drawable(f)) {
        x.low = std::min(x.low, f / edge_room);
        x.high = std::max(x.high, f * edge_room);
      }
  };
  widen(d.band);
  if (d.automatic_band) widen(*d.automatic_band);
  return x;
}

double coordinate(double v, bool logarithmic) { return logarithmic ? std::log10(v) : v; }
double value_at(double c, bool logarithmic) { return logarithmic ? std::pow(10.0, c) : c; }

// Where a mark's line stands: at its edge, or at the end of the axis it lies beyond.
double edge_x(const plot_area& area, float f) {
  const box& frame = area.frame();
  if (!drawable(f)) return frame.x;
  return std::clamp(area.x_position(f), frame.x, frame.right());
}

// An origin a little before the first sample (or after the last) is
// brought onto the axis; one far from the trace is left off, with the
// axis still counting from it.
constexpr double origin_reach = 0.25;

axis_scale time_range(const even_series& series, const trace_identity& id) {
  axis_scale x = x_extent(series, false);
  if (!id.origin) return x;
  double reach = origin_reach * (x.high - x.low);
  if (x.low > 0 && x.low <= reach) x.low = 0;
  if (x.high < 0 && -x.high <= reach) x.high = 0;
  return x;
}

trace_panel_layout trace_panel(const box& frame, const even_series& series, const time_axis& time,
                               const trace_identity& id, const figure_style& style) {
  trace_panel_layout p{frame, time_range(series, id), {}, {}, false};
  plot_area area(frame, p.time, {0, 1});
  p.time = area.x();
  const axis_scale& x = area.x();
  auto inside = [&](double t) { return t >= x.low && t <= x.high; };
  std::vector<label_request> requests;
  if (id.origin && inside(0.0)) {
    requests.push_back({origin_label(id), area.x_position(0.0), side::right});
    p.first_is_origin = true;
  }
  for (const time_mark& pick : id.picks) {
    double t = pick.time - time.shift;
    if (inside(t)) requests.push_back({pick.label, area.x_position(t), side::right});
  }
  for (const label_request& r : requests) p.mark_x.push_back(r.x);
  p.marks = place_labels(frame, requests, style.annotation_size);
  return p;
}

}  // namespace

std::string band_edge_label(int edge, float frequency) {
  char text[48];
  std::snprintf(text, sizeof text, "T%d %.3g Hz", edge, static_cast<double>(frequency));
  return text;
}

axis_scale with_room_above(const axis_scale& y, double height, double depth) {
  if (!(depth > 0) || !(height > depth)) return y;
  double low = coordinate(y.low, y.logarithmic);
  double high = coordinate(y.high, y.logarithmic);
  double widened = low + (high - low) * height / (height - depth);
  axis_scale out = y;
  out.high = value_at(widened, y.logarithmic);
  return out;
}

correction_layout lay_out_correction_figure(const correction_figure_data& d, const figure_style& style) {
  correction_layout layout{};
  layout.width = style.correction_width;
  layout.height = style.correction_height;
  layout.time = time_axis_for(d.identity, d.begin);

  // Left column: the two traces, sharing the height equally.
  const double left = style.left_column_left;
  const double band = style.heading_band + style.below_plot;
  const double trace_height = (layout.height - style.title_band) / 2 - band;
  const box raw_frame{left, style.title_band + style.heading_band, style.left_column_width, trace_height};
  const box corrected_frame{left, raw_frame.bottom() + band, style.left_column_width, trace_height};
  layout.raw = trace_panel(raw_frame, {d.raw, layout.time.first_x, d.delta}, layout.time, d.identity, style);
  layout.corrected =
      trace_panel(corrected_frame, {d.corrected, layout.time.first_x, d.delta}, layout.time, d.identity, style);

  // Right column: spectra, response, phase, on one frequency axis.
  const double right = style.right_column_left;
  const double width = style.right_column_width;
  layout.spectra = {right, style.title_band + style.heading_band, width, style.spectra_plot_height};
  layout.response = {right, layout.spectra.bottom() + band, width, style.response_plot_height};
  layout.phase = {right, layout.response.bottom() + band, width, style.phase_plot_height};
  layout.frequency = frequency_range(d);

  plot_area response(layout.response, layout.frequency, {1, 10, true});
  std::vector<label_request> edges;
  for (int i = 0; i < 4; ++i) {
    float f = d.band[static_cast<std::size_t>(i)];
    edges.push_back({band_edge_label(i + 6, f), edge_x(response, f), i < 2 ? side::right : side::left});
  }
  layout.edge_labels = place_labels(layout.response, edges, style.annotation_size);
  return layout;
}

}  // namespace figures
