/*
 * Builds the correction figure as one SVG text and hands it to the file writer. The layout is
 * computed first and fixes the frames, the shared time and frequency axes and the label rows; the
 * panel functions then draw into those frames, each choosing its own vertical scale. SVG paints in
 * document order, so the order of calls decides what lies on top: background before panels,
 * shading before the lines and labels that must stay visible over it. Two panels carry a second
 * curve on a right-hand axis, through a second plot area over the same frame.
 */
#include "figures/correction_figure.h"

#include <algorithm>
#include <cmath>

#include "figures/band_taper.h"
#include "figures/correction_layout.h"
#include "figures/figure_file.h"
#include "figures/label_layout.h"
#include "figures/panel.h"
#include "figures/second_axis.h"
#include "figures/svg_document.h"
#include "figures/units.h"

namespace figures {
namespace {

// A spectrum's axis shows this many decades below its largest value at
// most: the tapered ends of a corrected spectrum fall towards zero, and
// would otherwise squeeze the band into the top of the panel.
constexpr double spectrum_decades = 8;
// The same limit for the response's axis, two decades wider.
constexpr double response_decades = 10;
// The taper's axis runs a little beyond 0 and 1, so that neither lies on the frame.
constexpr double taper_margin = 0.04;

// Raises the low end of a logarithmic axis that spans too much and leaves a linear one as it is.
// With 8 decades, an axis from 0.00001 to 1000000 spans 11, so its low end becomes 1000000 / 10^8
// = 0.01.
axis_scale at_most_decades(axis_scale y, double decades) {
  if (y.logarithmic && y.high / y.low > std::pow(10.0, decades)) y.low = y.high / std::pow(10.0, decades);
  return y;
}

std::string with_unit(std::string_view quantity, const std::string& unit) {
  return unit.empty() ? std::string(quantity) : std::string(quantity) + " (" + unit + ")";
}

// Velocity and acceleration are both divided by the velocity response, so only the wording tells
// them apart; the default case is velocity.
std::string response_heading(ground_quantity q) {
  switch (q) {
    case ground_quantity::displacement:
      return "Displacement response: the spectrum is divided by it";
    case ground_quantity::acceleration:
      return "Velocity response: divided out, then differentiated";
    default:
      return "Velocity response: the spectrum is divided by it";
  }
}

void shade(svg_document& svg, const plot_area& area, double low, double high, std::string_view colour) {
  const axis_scale& x = area.x();
  // Written as negated comparisons so that a NaN edge also ends here, along with an empty range
  // and one wholly off the axis.
  if (!(low < high) || !(high > x.low) || !(low < x.high)) return;
  // Cut to the axis before positions are taken: a corner at 0 Hz has no position on a logarithmic
  // axis.
  low = std::max(low, x.low);
  high = std::min(high, x.high);
  const box& f = area.frame();
  double left = area.x_position(low);
  svg.fill({left, f.y, area.x_position(high) - left, f.height}, colour);
}

void shade_band(svg_document& svg, const plot_area& area, const std::array<float, 4>& band,
                const figure_style& style) {
  svg.open_clipped_group(area.frame());
  // The whole band goes first and the core over it, so the taper colour stays visible only between
  // the outer and inner corners. In the other order it would cover the core.
  shade(svg, area, band[0], band[3], style.band_taper);
  shade(svg, area, band[1], band[2], style.band_core);
  svg.close_group();
}

// Gives a position inside the frame for any frequency. One that is not above zero cannot be placed
// on a logarithmic axis and goes to the left edge.
double clamped_x(const plot_area& area, double f) {
  const box& frame = area.frame();
  if (!(f > 0) || !std::isfinite(f)) return frame.x;
  return std::clamp(area.x_position(f), frame.x, frame.right());
}

// The automatic band: a thin dotted outline over T6..T9, dotted lines at T7 and T8.
void outline_automatic_band(svg_document& svg, const plot_area& area, const std::array<float, 4>& band,
                            const figure_style& style) {
  const box& f = area.frame();
  stroke thin{style.automatic_band, style.automatic_band_width, style.automatic_band_dash};
  double left = clamped_x(area, band[0]);
  double right = clamped_x(area, band[3]);
  svg.open_clipped_group(f);
  // Drawn one unit inside the frame at top and bottom, because the clipping would cut away half of
  // a line lying on its edge. The width is held at zero or more, as a rectangle may not have a
  // negative one.
  svg.outline({left, f.y + 1, std::max(right - left, 0.0), f.height - 2}, thin);
  for (int i : {1, 2}) {
    double x = clamped_x(area, band[static_cast<std::size_t>(i)]);
    svg.line({x, f.y}, {x, f.bottom()}, thin);
  }
  svg.close_group();
}

text_format label_format(const figure_style& style) {
  return {style.annotation_size, style.ink, anchor::start, false, 0, style.background};
}

void draw_labels(svg_document& svg, const label_rows& rows, const figure_style& style) {
  for (const placed_label& l : rows.labels) svg.text(l.baseline_start, l.text, label_format(style));
}

void draw_trace_panel(svg_document& svg, const trace_panel_layout& p, std::string_view id,
                      std::string_view heading, const std::vector<float>& samples, const time_axis& time,
                      float delta, const std::string& y_label, std::string_view colour,
                      const figure_style& style) {
  even_series series{samples, time.first_x, delta};
  // The scale is taken from the samples within the time axis, then given room at the top as deep
  // as the rows of time marks, so the trace stays clear of their labels.
  axis_scale y = with_room_above(value_extent(series, p.time, false), p.frame.height, p.marks.depth);
  svg.open_group("panel", id);
  draw_panel(svg, p.frame, {heading, {}, series, p.time, y, time.label, y_label, {colour, style.trace_width}},
             style);
  draw_time_marks(svg, p, style);
  svg.close_group();
}

// Short coloured lines with their names, in a row that ends at `right`.
struct legend_item {
  std::string text;
  stroke line;
};
void draw_legend(svg_document& svg, double right, double baseline, const std::vector<legend_item>& items,
                 const figure_style& style) {
  constexpr double swatch = 22;
  constexpr double swatch_gap = 6;
  constexpr double item_gap = 18;
  // Each item counts its swatch, the gap, its text and a gap behind it.
  double width = 0;
  for (const legend_item& item : items)
    width += swatch + swatch_gap + text_width(item.text, style.annotation_size) + item_gap;
  // The last item needs no gap behind it, so one is taken off. Texts 40 and 60 wide give 86 + 106
  // = 192, less 18 is 174; with right at 500 the row starts at 326 and its last text ends at 500.
  double x = right - (width - item_gap);
  // SVG's y grows downwards, so this lifts the swatch from the baseline to about the middle of the
  // small letters.
  double y = baseline - 0.35 * style.annotation_size;
  for (const legend_item& item : items) {
    svg.line({x, y}, {x + swatch, y}, item.line);
    x += swatch + swatch_gap;
    svg.text({x, baseline}, item.text, {style.annotation_size, style.ink});
    x += text_width(item.text, style.annotation_size) + item_gap;
  }
}

void draw_spectra(svg_document& svg, const correction_layout& layout, const correction_figure_data& d,
                  const figure_style& style) {
  even_series raw{d.raw_spectrum, 0.0, d.df};
  even_series corrected{d.corrected_spectrum, 0.0, d.df};
  // The two spectra have different units, so each gets its own vertical scale; only the frequency
  // axis is shared.
  axis_scale raw_y = at_most_decades(value_extent(raw, layout.frequency, true), spectrum_decades);
  axis_scale corrected_y = at_most_decades(value_extent(corrected, layout.frequency, true), spectrum_decades);
  stroke raw_line{style.trace, style.trace_width};
  stroke corrected_line{style.corrected, style.trace_width};
  svg.open_group("panel", "spectra");
  draw_panel(svg, layout.spectra,
             {"Amplitude spectra", {}, raw, layout.frequency, raw_y, "Frequency (Hz)",
              with_unit("Raw", d.raw_spectrum_unit), raw_line},
             style, [&](const plot_area& a) { shade_band(svg, a, d.band, style); });
  // Same frame and frequency axis as the raw spectrum, so equal frequencies stand above each other
  // although the heights are read on different axes.
  plot_area right(layout.spectra, layout.frequency, corrected_y);
  draw_series(svg, right, corrected, corrected_line);
  panel_ticks ticks = choose_ticks(right, style);
  draw_right_axis(svg, right, ticks.y, with_unit("Corrected", d.corrected_spectrum_unit), style.corrected, style);
  draw_legend(svg, layout.spectra.right(), layout.spectra.y - 8,
              {{"raw", {style.trace, 2.0}}, {"corrected (right axis)", {style.corrected, 2.0}}}, style);
  svg.close_group();
}

void draw_water_level(svg_document& svg, const plot_area& area, float level, const figure_style& style) {
  // Zero, negative and non-finite levels have no place on a logarithmic axis.
  if (!(level > 0) || !std::isfinite(level)) return;
  const box& f = area.frame();
  double y = area.y_position(level);
  if (y < f.y || y > f.bottom()) return;
  svg.line({f.x, y}, {f.right(), y}, {style.water_level, style.mark_width, style.dash});
  text_format t = label_format(style);
  t.align = anchor::end;
  svg.text({f.right() - 4, y - 4}, "water level", t);
}

void draw_response(svg_document& svg, const correction_layout& layout, const correction_figure_data& d,
                   const figure_style& style) {
  const box& frame = layout.response;
  // The depth of the band-edge labels is kept free on both vertical axes of this panel, so that
  // neither the response nor the taper runs into them.
  const double depth = layout.edge_labels.depth;
  even_series amplitude{d.response_amplitude, 0.0, d.df};
  axis_scale y = at_most_decades(value_extent(amplitude, layout.frequency, true), response_decades);
  // Widens the axis to hold the water level with a factor of 2 to spare: a level of 0.01 puts the
  // low end at 0.005 or lower and the high end at 0.02 or higher. This has to follow
  // at_most_decades, which could otherwise cut a low level off again.
  if (d.water_level && *d.water_level > 0 && std::isfinite(*d.water_level)) {
    y.low = std::min(y.low, static_cast<double>(*d.water_level) / 2);
    y.high = std::max(y.high, static_cast<double>(*d.water_level) * 2);
  }
  y = with_room_above(y, frame.height, depth);
  svg.open_group("panel", "response");
  plot_area area = draw_panel(
      svg, frame,
      {response_heading(d.quantity), {}, amplitude, layout.frequency, y, "Frequency (Hz)",
       with_unit("Amplitude", d.response_unit), {style.spectrum, style.spectrum_width}},
      style, [&](const plot_area& a) {
        // Passed as a callback because the plot area it needs is made inside draw_panel. The
        // outline follows the shading, which would otherwise cover it.
        shade_band(svg, a, d.band, style);
        if (d.automatic_band) outline_automatic_band(svg, a, *d.automatic_band, style);
      });
  if (d.water_level) draw_water_level(svg, area, *d.water_level, style);

  axis_scale weight = with_room_above({-taper_margin, 1 + taper_margin}, frame.height, depth);
  plot_area taper_area(frame, layout.frequency, weight);
  // One weight per response bin at the same spacing, so the taper lines up with the response above
  // it.
  std::vector<float> taper = taper_curve(d.band, d.df, d.response_amplitude.size());
  draw_series(svg, taper_area, {taper, 0.0, d.df}, {style.taper, style.taper_width});
  // Fixed ticks, so that the room left above 1 for the labels shows no weights that cannot occur.
  axis_ticks taper_ticks{{{0, "0"}, {0.5, "0.5"}, {1, "1"}}, 0};
  draw_right_axis(svg, taper_area, taper_ticks, "Taper weight", style.taper, style);

  svg.open_clipped_group(frame);
  for (const placed_label& l : layout.edge_labels.labels)
    svg.line({l.x, frame.y}, {l.x, frame.bottom()}, {style.band_edge, style.band_edge_width});
  // Closed before the labels are drawn, so that their text is not clipped; coming after the lines,
  // the labels also lie on top of them.
  svg.close_group();
  draw_labels(svg, layout.edge_labels, style);
  svg.close_group();
}

void draw_phase(svg_document& svg, const correction_layout& layout, const correction_figure_data& d,
                const figure_style& style) {
  even_series phase{d.response_phase, 0.0, d.df};
  // Without a phase there is nothing to take an extent from, so a fixed range lets the panel be
  // drawn with its axes, and a note in its middle stands in for the curve.
  axis_scale y = d.response_phase.empty() ? axis_scale{-180, 180, false}
                                          : value_extent(phase, layout.frequency, false);
  svg.open_group("panel", "phase");
  plot_area area = draw_panel(svg, layout.phase,
                              {"Phase of the response (unwrapped)", {}, phase, layout.frequency, y,
                               "Frequency (Hz)",
                               "Phase (degrees)", {style.spectrum, style.spectrum_width}},
                              style, [&](const plot_area& a) { shade_band(svg, a, d.band, style); });
  if (d.response_phase.empty()) {
    const box& f = area.frame();
    svg.text({f.x + f.width / 2, f.y + f.height / 2}, "phase not given",
             {style.axis_label_size, style.ink, anchor::middle, false, 0, style.background});
  }
  svg.close_group();
}

// Names the marks of the response panel in a row in the title band, ending at the right edge of
// the right column. The automatic band and the water level are listed only when the data hold
// them.
void draw_band_legend(svg_document& svg, const correction_figure_data& d, const figure_style& style) {
  // The stroke of 9 makes this swatch look like a piece of shading, not a line.
  std::vector<legend_item> items{{"band used", {style.band_core, 9.0}},
                                 {"taper (right axis)", {style.taper, style.taper_width}}};
  if (d.automatic_band)
    items.insert(items.begin() + 1,
                 {"automatic band", {style.automatic_band, style.automatic_band_width, style.automatic_band_dash}});
  if (d.water_level) items.push_back({"water level", {style.water_level, style.mark_width, style.dash}});
  draw_legend(svg, style.right_column_left + style.right_column_width, style.title_band - 16, items, style);
}

}  // namespace

std::string compose_correction_figure(const correction_figure_data& d, const figure_style& style) {
  correction_layout layout = lay_out_correction_figure(d, style);
  svg_document svg(layout.width, layout.height, style.font_family);
  // Must come first, or it would cover what is already drawn.
  svg.fill({0, 0, layout.width, layout.height}, style.background);
  draw_title(svg, figure_title(d.identity, d.begin), style);
  draw_band_legend(svg, d, style);

  // Both trace panels use layout.time, so a moment lies at the same horizontal place in each;
  // their vertical scales are separate, as the units differ.
  draw_trace_panel(svg, layout.raw, "raw-trace", "Raw trace", d.raw, layout.time, d.delta,
                   amplitude_label("counts"), style.trace, style);
  draw_spectra(svg, layout, d, style);
  draw_response(svg, layout, d, style);
  draw_phase(svg, layout, d, style);
  draw_trace_panel(svg, layout.corrected, "corrected-trace", "Corrected trace", d.corrected, layout.time,
                   d.delta, amplitude_label(d.corrected_unit), style.corrected, style);
  return svg.finish();
}

// The figure is composed whole in memory, in the house style, before write_figure is called with
// the path.
bool write_correction_figure(const correction_figure_data& data, const std::string& path) {
  return write_figure(path, compose_correction_figure(data));
}

}  // namespace figures
