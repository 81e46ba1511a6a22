#include "figures/correction_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "figures/panel.h"
#include "figures/svg_document.h"
#include "figures/units.h"

namespace figures {
namespace {

// Room on a logarithmic frequency axis beyond an edge that lies outside
// the response's bins, so that its line and label still show.
constexpr double edge_room = 1.25;

// Edges that have a place on a logarithmic frequency axis.
bool drawable(float frequency) { return frequency > 0 && std::isfinite(frequency); }

axis_scale frequency_range(const even_series& response, const correction_figure_input& in) {
  axis_scale x = x_extent(response, true);
  for (const auto& edges : {in.band_edges, in.automatic_band})
    for (float f : edges)
      if (drawable(f)) {
        x.low = std::min(x.low, f / edge_room);
        x.high = std::max(x.high, f * edge_room);
      }
  return x;
}

void shade(svg_document& svg, const plot_area& area, double low, double high,
           std::string_view colour) {
  const axis_scale& x = area.x();
  if (!(low < high) || !(high > x.low) || !(low < x.high)) return;
  low = std::max(low, x.low);
  high = std::min(high, x.high);
  const box& f = area.frame();
  double left = area.x_position(low);
  svg.fill({left, f.y, area.x_position(high) - left, f.height}, colour);
}

void shade_automatic_band(svg_document& svg, const plot_area& area,
                          const std::array<float, 4>& band, const figure_style& style) {
  svg.open_clipped_group(area.frame());
  shade(svg, area, band[0], band[3], style.band_taper);
  shade(svg, area, band[1], band[2], style.band_core);
  svg.close_group();
}

// Dashed lines at the edges, each labelled along its line, at its left; a
// label that would touch the one before goes to the right of its line.
void draw_band_edges(svg_document& svg, const plot_area& area, const std::array<float, 4>& edges,
                     const figure_style& style) {
  const box& f = area.frame();
  stroke dashed{style.band_edge, style.band_edge_width, style.band_edge_dash};
  text_format label{style.annotation_size, style.ink, anchor::end, false, -90, style.background};
  double previous = -1e9;
  for (int i = 0; i < 4; ++i) {
    float edge = edges[static_cast<std::size_t>(i)];
    double x = drawable(edge) ? std::clamp(area.x_position(edge), f.x, f.right()) : f.x;
    svg.line({x, f.y}, {x, f.bottom()}, dashed);
    bool crowded = x - previous < style.annotation_size + 3;
    double baseline = crowded ? x + style.annotation_size + 1 : x - 4;
    svg.text({baseline, f.y + 6}, band_edge_label(i, edge), label);
    previous = crowded ? x + style.annotation_size + 4 : x;
  }
}

std::string response_label(const std::string& unit) {
  return unit.empty() ? "Response amplitude" : "Response (" + unit + ")";
}

}  // namespace

std::string band_edge_label(int edge, float frequency) {
  char text[48];
  std::snprintf(text, sizeof text, "T%d %.3g Hz", edge, static_cast<double>(frequency));
  return text;
}

std::string compose_correction_figure(const correction_figure_input& in,
                                      const figure_style& style) {
  const double h = style.correction_plot_height;
  const double heights[] = {h, h, h};
  stacked_layout layout = stack_panels(heights, style);
  svg_document svg(layout.width, layout.height, style.font_family);
  svg.fill({0, 0, layout.width, layout.height}, style.background);
  draw_title(svg, figure_title(in.identity, in.begin), style);

  time_axis time = time_axis_for(in.identity, in.begin);
  stroke trace_line{style.trace, style.trace_width};

  even_series raw{in.raw_counts, time.first_x, in.delta};
  axis_scale raw_x = x_extent(raw, false);
  svg.open_group("panel", "raw-trace");
  draw_panel(svg, layout.frames[0],
             {"Raw trace", {}, raw, raw_x, value_extent(raw, raw_x, false), time.label,
              amplitude_label("counts"), trace_line},
             style);
  svg.close_group();

  even_series response{in.response_amplitude, 0.0, in.df};
  axis_scale frequency = frequency_range(response, in);
  svg.open_group("panel", "response");
  plot_area area = draw_panel(
      svg, layout.frames[1],
      {"Instrument response", "shaded: automatic band (darker T1–T2); dashed: band edges used",
       response, frequency, value_extent(response, frequency, true), "Frequency (Hz)",
       response_label(in.response_unit), {style.spectrum, style.spectrum_width}},
      style, [&](const plot_area& a) { shade_automatic_band(svg, a, in.automatic_band, style); });
  draw_band_edges(svg, area, in.band_edges, style);
  svg.close_group();

  even_series corrected{in.corrected, time.first_x, in.delta};
  axis_scale corrected_x = x_extent(corrected, false);
  svg.open_group("panel", "corrected-trace");
  draw_panel(svg, layout.frames[2],
             {"Corrected trace", {}, corrected, corrected_x,
              value_extent(corrected, corrected_x, false), time.label,
              amplitude_label(in.corrected_unit), trace_line},
             style);
  svg.close_group();
  return svg.finish();
}

}  // namespace figures
