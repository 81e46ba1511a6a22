/*
 * Draws a trace as rows of characters. The samples are first filtered and, for a logarithmic axis,
 * turned into logarithms; the ranges, cells and ticks are then worked out by plain linear scaling
 * in those coordinates, and only the labels are turned back into real values. The range functions
 * need at least one point, which plot_panel ensures by returning early when nothing can be drawn.
 */
#include "standins/sac/text_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "freeform/fixed_text.h"

namespace standins::sac {
namespace {

// Room for the longest label that four digits give for a float, such as -1.235e+38 with its ten
// characters.
constexpr int label_width = 10;
constexpr int plot_start = label_width + 2;  // the label, a blank and the frame
constexpr int tick_count = 5;

struct point {
  double x;
  double y;
};

struct range {
  double low;
  double high;
};

// NaN and infinity are refused on either kind of axis, because they would spoil the minimum and
// maximum that set the ranges.
bool drawable(double value, bool log_axis) {
  return std::isfinite(value) && (!log_axis || value > 0.0);
}

// The samples that fall inside the x limits and can be shown on the axes,
// in plot coordinates (logarithms on a logarithmic axis).
std::vector<point> points_to_draw(const trace_in_memory& trace, const plot_axes& axes) {
  float begin = trace.header.real(traceio::field::B);
  float delta = trace.header.real(traceio::field::DELTA);
  std::vector<point> points;
  for (std::size_t k = 0; k < trace.samples.size(); ++k) {
    // Each x is worked out from the index, not by adding delta repeatedly, so rounding errors do
    // not build up.
    float x = begin + static_cast<float>(k) * delta;
    float y = trace.samples[k];
    // Samples exactly on a limit are kept.
    if (axes.x_limited && (x < axes.x_low || x > axes.x_high)) continue;
    if (!drawable(x, axes.x_log) || !drawable(y, axes.y_log)) continue;
    points.push_back({axes.x_log ? std::log10(x) : x, axes.y_log ? std::log10(y) : y});
  }
  return points;
}

range x_range(const std::vector<point>& points, const plot_axes& axes) {
  auto [lo, hi] = std::minmax_element(points.begin(), points.end(),
                                      [](const point& a, const point& b) { return a.x < b.x; });
  range r{lo->x, hi->x};
  if (!axes.x_limited) return r;
  // A low limit of 0 has no logarithm, so on a logarithmic axis the lowest x drawn stays as the
  // left edge.
  if (drawable(axes.x_low, axes.x_log)) r.low = axes.x_log ? std::log10(axes.x_low) : axes.x_low;
  // The high limit needs no such check: at least one point with a positive x lies at or below it,
  // so it is positive too.
  r.high = axes.x_log ? std::log10(axes.x_high) : axes.x_high;
  return r;
}

// Only the points left after the x limits count, so each panel is scaled to the amplitudes it
// shows.
range y_range(const std::vector<point>& points) {
  auto [lo, hi] = std::minmax_element(points.begin(), points.end(),
                                      [](const point& a, const point& b) { return a.y < b.y; });
  return {lo->y, hi->y};
}

// Position 0..cells-1 of a value within a range; the middle for an empty range.
int cell_of(double value, const range& r, int cells) {
  // A constant trace has no span and gets 0.5, which with 16 rows is 7.5, rounded to cell 8. The
  // clamp below keeps the result a valid index.
  double span = r.high - r.low;
  double t = span > 0.0 ? (value - r.low) / span : 0.5;
  return static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * (cells - 1)));
}

double axis_value(double coordinate, bool log_axis) {
  return log_axis ? std::pow(10.0, coordinate) : coordinate;
}

std::string number_label(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// A text that is already too long is returned uncut.
std::string right_aligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// With 85 columns and 5 ticks these are columns 0, 21, 42, 63 and 84, so the ends fall exactly on
// the first and last column.
int tick_column(int i) { return i * (plot_columns - 1) / (tick_count - 1); }

std::vector<std::string> amplitude_rows(const std::vector<point>& points, const range& xr,
                                        const range& yr, bool y_log) {
  std::vector<std::string> grid(plot_rows, std::string(plot_columns, ' '));
  for (const point& p : points) {
    int column = cell_of(p.x, xr, plot_columns);
    // Cells count upwards from the lowest amplitude but rows are printed from the top, so the
    // highest, cell 15, becomes row 0.
    int row = plot_rows - 1 - cell_of(p.y, yr, plot_rows);
    grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = '*';
  }
  std::vector<std::string> rows;
  for (int r = 0; r < plot_rows; ++r) {
    std::string label;
    // Only the top and bottom rows carry a number; the others get an empty label padded to the
    // same width, which keeps the frame straight.
    if (r == 0) label = number_label(axis_value(yr.high, y_log));
    if (r == plot_rows - 1) label = number_label(axis_value(yr.low, y_log));
    rows.push_back(right_aligned(label, label_width) + " |" + grid[static_cast<std::size_t>(r)] +
                   "|");
  }
  return rows;
}

std::string axis_line() {
  // Puts the corner in column 11, right below the bars of the rows.
  std::string line(plot_start - 1, ' ');
  line += '+';
  // The corners of the frame stand for the end ticks.
  std::string ruler(plot_columns, '-');
  for (int i = 1; i < tick_count - 1; ++i) ruler[static_cast<std::size_t>(tick_column(i))] = '+';
  return line + ruler + '+';
}

// Tick labels: the first starts at its tick, the last ends at its tick, the
// others are centred on theirs.
std::string x_labels(const range& xr, bool x_log, std::string_view unit) {
  std::string line(plot_start + plot_columns, ' ');
  for (int i = 0; i < tick_count; ++i) {
    // The step is even in plot coordinates, so a logarithmic axis from 1 to 100 is labelled 1,
    // 3.162, 10, 31.62 and 100.
    double coordinate = xr.low + (xr.high - xr.low) * tick_column(i) / (plot_columns - 1);
    std::string label = number_label(axis_value(coordinate, x_log));
    int at = plot_start + tick_column(i);
    if (i == tick_count - 1)
      at -= static_cast<int>(label.size()) - 1;
    else if (i > 0)
      at -= static_cast<int>(label.size()) / 2;
    line.replace(static_cast<std::size_t>(at), label.size(), label);
  }
  return std::string(freeform::without_trailing_blanks(line)) + " " + std::string(unit);
}

std::string_view x_unit(const traceio::header& h) { return holds_spectrum(h) ? "Hz" : "s"; }

}  // namespace

bool holds_spectrum(const traceio::header& h) {
  // instcor's spectra carry no reference time and have frequency on their x
  // axis; a seismogram has one and runs in seconds.
  return h.is_undefined(traceio::field::NZYEAR);
}

std::vector<std::string> plot_panel(const trace_in_memory& trace, const plot_axes& axes) {
  std::vector<std::string> lines{std::string(plot_start, ' ') + trace.name};
  std::vector<point> points = points_to_draw(trace, axes);
  // An empty panel is two lines long; a drawn one has 19: the name, 16 rows, the axis and its
  // labels.
  if (points.empty()) {
    lines.push_back(std::string(plot_start, ' ') + "(nothing to draw in this range)");
    return lines;
  }
  range xr = x_range(points, axes);
  range yr = y_range(points);
  std::vector<std::string> rows = amplitude_rows(points, xr, yr, axes.y_log);
  lines.insert(lines.end(), rows.begin(), rows.end());
  lines.push_back(axis_line());
  lines.push_back(x_labels(xr, axes.x_log, x_unit(trace.header)));
  return lines;
}

}  // namespace standins::sac
