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

// Where a mark's line stands: at its edge, or at the end of the axis it lies beyond.
double edge_x(const plot_area& area, float f) {
  const box& frame = area.frame();
  if (!drawable(f)) return frame.x;
  return std::clamp(area.x_position(f), frame.x, frame.right());
}

}  // namespace

std::string band_edge_label(int edge, float frequency) {
  char text[48];
  std::snprintf(text, sizeof text, "T%d %.3g Hz", edge, static_cast<double>(frequency));
  return text;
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
  layout.raw = mark_time_axis(raw_frame, {d.raw, layout.time.first_x, d.delta}, layout.time, d.identity, style);
  layout.corrected =
      mark_time_axis(corrected_frame, {d.corrected, layout.time.first_x, d.delta}, layout.time, d.identity, style);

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
