#pragma once
// One panel's plot area: where values of its two axes fall in the figure,
// its grid, frame, ticks and labels, and a series drawn through it at one
// point pair per pixel column.
#include <span>
#include <string>
#include <string_view>

#include "figures/style.h"
#include "figures/svg_document.h"
#include "figures/ticks.h"

namespace figures {

struct axis_scale {
  double low;
  double high;
  bool logarithmic = false;
};

// An evenly spaced series: value k lies at first_x + k * step.
struct even_series {
  std::span<const float> values;
  double first_x;
  double step;
};

class plot_area {
 public:
  plot_area(const box& frame, axis_scale x, axis_scale y);

  const box& frame() const { return frame_; }
  const axis_scale& x() const { return x_; }
  const axis_scale& y() const { return y_; }
  double x_position(double value) const;
  double y_position(double value) const;
  // Pixel columns across the frame; the column of an x value (-1 outside
  // the axis) and the middle of a column.
  int columns() const;
  int column_of(double value) const;
  double column_middle(int column) const;

 private:
  box frame_;
  axis_scale x_;
  axis_scale y_;
};

struct panel_ticks {
  axis_ticks x;
  axis_ticks y;
};

// Ticks as dense as the labels allow without touching each other.
panel_ticks choose_ticks(const plot_area& area, const figure_style& style);

void draw_grid(svg_document& svg, const plot_area& area, const panel_ticks& ticks,
               const figure_style& style);
// The frame, the ticks with their labels, and the two axis labels (with
// the power of ten of the tick labels, when there is one).
void draw_axes(svg_document& svg, const plot_area& area, const panel_ticks& ticks,
               std::string_view x_label, std::string_view y_label, const figure_style& style);
// The series, clipped to the frame: per pixel column the smallest and the
// largest value it covers.
void draw_series(svg_document& svg, const plot_area& area, const even_series& series,
                 const stroke& line);

// The x range a series covers: all of it on a linear axis; from its first
// positive x on a logarithmic one.
axis_scale x_extent(const even_series& series, bool logarithmic);
// The range of the values that lie inside the x range, with a margin so
// that the extremes do not sit on the frame; a unit (or more, for large
// values) either side of a constant series.
axis_scale value_extent(const even_series& series, const axis_scale& x, bool logarithmic);
// The axis widened above so that its values stay below the top `depth`
// of a plot area `height` high, which is left for labels.
axis_scale with_room_above(const axis_scale& y, double height, double depth);

}  // namespace figures
