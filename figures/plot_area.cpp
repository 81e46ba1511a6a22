/*
 * Maps values to places in a frame as fractions of its axes, and draws the grid, ticks, labels and
 * series through that one mapping. The extent functions turn a series into axis ranges, and the
 * plot_area constructor replaces a range that cannot be divided by. Ticks are chosen from the
 * finished area, and the grid and the axes need the same ones so that lines and labels agree. On a
 * logarithmic x axis the value range and the drawn curve share one test of which bins lie inside.
 */
#include "figures/plot_area.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "figures/column_extremes.h"

namespace figures {
namespace {

// The margin above and below the values, as a fraction of their range.
constexpr double value_margin = 0.06;
// Rough width of a digit of the tick labels, as a fraction of the size.
constexpr double digit_width = 0.64;
constexpr double label_gap = 18;
constexpr double x_tick_spacing = 85;
constexpr double y_tick_spacing = 42;

// On a logarithmic axis the value must be positive: 0 gives minus infinity and a negative value
// gives NaN, so callers filter these first.
double coordinate(double value, bool logarithmic) {
  return logarithmic ? std::log10(value) : value;
}

// Position of a value along an axis as a fraction 0..1 of its length.
double fraction(double value, const axis_scale& a) {
  // Nothing is clamped here, so values beyond the ends give less than 0 or more than 1. On a
  // logarithmic axis from 1 to 100, the value 10 gives 0.5.
  double low = coordinate(a.low, a.logarithmic);
  double high = coordinate(a.high, a.logarithmic);
  return (coordinate(value, a.logarithmic) - low) / (high - low);
}

double label_width(const std::string& label, double size) {
  // The raised exponent's caret takes no room of its own.
  auto glyphs = static_cast<double>(label.size() - std::count(label.begin(), label.end(), '^'));
  return glyphs * digit_width * size;
}

int labelled(const axis_ticks& t) {
  return static_cast<int>(
      std::count_if(t.ticks.begin(), t.ticks.end(), [](const tick& k) { return !k.label.empty(); }));
}

axis_ticks ticks_for(const axis_scale& a, int most) {
  return a.logarithmic ? log_ticks(a.low, a.high, most) : linear_ticks(a.low, a.high, most);
}

// Every label is allowed the room of the widest one: six labels of up to three characters at size
// 15 need 6 * (28.8 + 18) = 280.8.
bool x_labels_fit(const axis_ticks& t, double length, double size) {
  double widest = 0;
  for (const tick& k : t.ticks) widest = std::max(widest, label_width(k.label, size));
  return labelled(t) * (widest + label_gap) <= length;
}

// Puts the power inside a closing unit bracket, so "Velocity (m/s)" with power 3 becomes "Velocity
// (10^3 m/s)"; a label without one gets the factor appended in brackets of its own.
std::string with_power(std::string_view label, int power) {
  if (power == 0) return std::string(label);
  std::string factor = "10^" + std::to_string(power);
  if (!label.empty() && label.back() == ')') {
    std::size_t open = label.rfind('(');
    if (open != std::string_view::npos)
      return std::string(label.substr(0, open + 1)) + factor + " " +
             std::string(label.substr(open + 1));
  }
  return std::string(label) + " (×" + factor + ")";
}

// The slack keeps a value that sits exactly on an end of the axis when rounding pushes it just
// past. NaN fails both comparisons and counts as outside.
bool inside_axis(double t) { return t >= -1e-9 && t <= 1 + 1e-9; }

// A linear axis about a single value: a unit either side, or more for a
// value so large that a unit would not move it.
axis_scale around(double value) {
  // The value 5 gives 4 to 6, while 1000 gives 940 to 1060; the proportional part takes over above
  // about 16.7.
  double half = std::max(1.0, std::fabs(value) * value_margin);
  return {value - half, value + half, false};
}

// An axis whose ends coincide in the arithmetic of the drawing (a range
// too narrow for its distance from zero) is widened about its low end.
axis_scale drawable_axis(const axis_scale& a) {
  double span = coordinate(a.high, a.logarithmic) - coordinate(a.low, a.logarithmic);
  // A reversed range and one with a NaN end fail this test too, so what passes has a positive,
  // finite length to divide by.
  if (span > 0 && std::isfinite(span)) return a;
  if (!a.logarithmic) return around(std::isfinite(a.low) ? a.low : 0);
  // The fallback is a decade either side of the low end, or 0.1 to 10 when the low end has no
  // usable logarithm.
  double v = a.low > 0 && std::isfinite(a.low) ? a.low : 1;
  return {v / 10, v * 10, true};
}

// A spectrum begins at 0 Hz, which a logarithmic axis cannot show.
double first_positive_x(const even_series& s) {
  if (s.first_x > 0 || !(s.step > 0)) return s.first_x;
  // The small addition skips a sample that falls exactly on zero: a start of 0 with step 0.01
  // gives ceil(1e-9) = 1, hence 0.01.
  return s.first_x + s.step * std::ceil(-s.first_x / s.step + 1e-9);
}

// The pixel columns of a logarithmic x axis as ranges of x: column c
// holds the values from boundaries[c] up to boundaries[c + 1]. A spectrum
// of millions of bins then finds its columns by comparing rather than by
// taking a logarithm of every bin.
class log_columns {
 public:
  explicit log_columns(const plot_area& area) {
    double low = std::log10(area.x().low);
    double span = std::log10(area.x().high) - low;
    int n = area.columns();
    // There is one boundary more than there are columns: an axis from 1 to 100 in four columns
    // gives 1, 3.16, 10, 31.6 and 100.
    for (int c = 0; c <= n; ++c) boundaries_.push_back(std::pow(10.0, low + span * c / n));
    // The ends get the same slack as inside_axis, here measured along the logarithm, so linear and
    // logarithmic axes treat their end values alike.
    first_ = std::pow(10.0, low - 1e-9 * span);
    last_ = std::pow(10.0, low + (1 + 1e-9) * span);
  }
  bool inside(double x) const { return x >= first_ && x <= last_; }
  // Columns asked for in increasing x are found by moving on from the last.
  int column_of(double x) {
    if (!inside(x)) return -1;
    // columns() is at least 1, so there are at least two boundaries and this index is never
    // negative. The last column also takes values in the slack beyond the upper end.
    int last_column = static_cast<int>(boundaries_.size()) - 2;
    // The cursor persists between calls. A smaller x than its column holds restarts the search, so
    // any order gives the right column and only increasing order is fast.
    if (x < boundaries_[static_cast<std::size_t>(cursor_)]) cursor_ = 0;
    while (cursor_ < last_column && x >= boundaries_[static_cast<std::size_t>(cursor_) + 1]) ++cursor_;
    return cursor_;
  }

 private:
  std::vector<double> boundaries_;
  double first_;
  double last_;
  int cursor_ = 0;
};

}  // namespace

// The axes kept may differ from those passed in, so anything that must match the drawing has to
// read x() and y().
plot_area::plot_area(const box& frame, axis_scale x, axis_scale y)
    : frame_(frame), x_(drawable_axis(x)), y_(drawable_axis(y)) {}

double plot_area::x_position(double value) const {
  return frame_.x + fraction(value, x_) * frame_.width;
}

// SVG's y grows downwards, so heights are measured up from the bottom of the frame.
double plot_area::y_position(double value) const {
  return frame_.bottom() - fraction(value, y_) * frame_.height;
}

// A frame narrower than one unit still has one column, which the divisions and clamps below depend
// on.
int plot_area::columns() const { return std::max(1, static_cast<int>(std::floor(frame_.width))); }

int plot_area::column_of(double value) const {
  if (x_.logarithmic && !(value > 0)) return -1;
  double t = fraction(value, x_);
  if (!inside_axis(t)) return -1;
  // The upper end of the axis would fall one past the last column: at t = 1 with 515 columns the
  // floor is 515, and the clamp makes it 514.
  return std::clamp(static_cast<int>(std::floor(t * columns())), 0, columns() - 1);
}

double plot_area::column_middle(int column) const {
  return frame_.x + (column + 0.5) * frame_.width / columns();
}

panel_ticks choose_ticks(const plot_area& area, const figure_style& style) {
  const box& f = area.frame();
  int most_x = std::clamp(static_cast<int>(f.width / x_tick_spacing), 2, 10);
  axis_ticks x = ticks_for(area.x(), most_x);
  // Fewer ticks can still mean longer labels, so the fit is tested again after each reduction. Two
  // is the floor and is accepted even if the labels do not fit.
  while (most_x > 2 && !x_labels_fit(x, f.width, style.tick_label_size))
    x = ticks_for(area.x(), --most_x);
  int most_y = std::clamp(static_cast<int>(f.height / y_tick_spacing), 2, 7);
  return {x, ticks_for(area.y(), most_y)};
}

void draw_grid(svg_document& svg, const plot_area& area, const panel_ticks& ticks,
               const figure_style& style) {
  const box& f = area.frame();
  stroke s{style.grid, style.grid_width};
  for (const tick& t : ticks.x.ticks)
    if (!t.label.empty()) {
      double x = area.x_position(t.value);
      svg.line({x, f.y}, {x, f.bottom()}, s);
    }
  for (const tick& t : ticks.y.ticks)
    if (!t.label.empty()) {
      double y = area.y_position(t.value);
      svg.line({f.x, y}, {f.right(), y}, s);
    }
}

void draw_axes(svg_document& svg, const plot_area& area, const panel_ticks& ticks,
               std::string_view x_label, std::string_view y_label, const figure_style& style) {
  const box& f = area.frame();
  stroke tick_stroke{style.ink, style.tick_width};
  text_format tick_text{style.tick_label_size, style.ink, anchor::middle};
  // This is the baseline of the x tick labels, 24 below the frame in the house style; the axis
  // label's baseline follows 24 lower, within the 62 kept below each plot.
  double below = f.bottom() + style.major_tick + 3 + style.tick_label_size;
  for (const tick& t : ticks.x.ticks) {
    double x = area.x_position(t.value);
    double length = t.label.empty() ? style.minor_tick : style.major_tick;
    svg.line({x, f.bottom()}, {x, f.bottom() + length}, tick_stroke);
    if (!t.label.empty()) svg.text({x, below}, t.label, tick_text);
  }
  tick_text.align = anchor::end;
  for (const tick& t : ticks.y.ticks) {
    double y = area.y_position(t.value);
    double length = t.label.empty() ? style.minor_tick : style.major_tick;
    svg.line({f.x - length, y}, {f.x, y}, tick_stroke);
    if (!t.label.empty())
      svg.text({f.x - style.major_tick - 4, y + 0.36 * style.tick_label_size}, t.label, tick_text);
  }
  svg.outline(f, {style.ink, style.frame_width});

  text_format label_text{style.axis_label_size, style.ink, anchor::middle};
  svg.text({f.x + f.width / 2, below + style.axis_label_size + 8},
           with_power(x_label, ticks.x.power_of_ten), label_text);
  // The amplitude label stands at the same place in every panel, unless
  // the tick labels are wide enough to reach it.
  double widest = 0;
  for (const tick& t : ticks.y.ticks) widest = std::max(widest, label_width(t.label, style.tick_label_size));
  // In the house style the label normally stands 82 left of the frame. Tick labels wider than
  // 63.2, about seven characters, push it further out.
  double clear_of_ticks = f.x - style.major_tick - 4 - widest - 0.3 * style.axis_label_size - 4;
  label_text.rotation = -90;
  svg.text({std::min(f.x - style.left_margin + style.axis_label_size + 2, clear_of_ticks),
            f.y + f.height / 2},
           with_power(y_label, ticks.y.power_of_ten), label_text);
}

void draw_series(svg_document& svg, const plot_area& area, const even_series& series,
                 const stroke& line) {
  auto x_of = [&](std::size_t k) { return series.first_x + static_cast<double>(k) * series.step; };
  std::function<int(std::size_t)> column_of = [&](std::size_t k) { return area.column_of(x_of(k)); };
  std::optional<log_columns> log_x;
  if (area.x().logarithmic) {
    // The lambda below refers to log_x, which therefore has to live until column_extremes has
    // finished with it.
    log_x.emplace(area);
    column_of = [&](std::size_t k) { return log_x->column_of(x_of(k)); };
  }
  std::vector<point> points;
  for (const column_extreme& c : column_extremes(series.values, column_of, area.y().logarithmic)) {
    double x = area.column_middle(c.column);
    // Both extremes share the column's middle as x, so they make a vertical stroke, and low_first
    // decides which end the line reaches first. Equal extremes need only one point.
    float first = c.low_first ? c.low : c.high;
    float second = c.low_first ? c.high : c.low;
    points.push_back({x, area.y_position(first)});
    if (second != first) points.push_back({x, area.y_position(second)});
  }
  svg.open_clipped_group(area.frame());
  svg.polyline(points, line);
  svg.close_group();
}

axis_scale x_extent(const even_series& series, bool logarithmic) {
  std::size_t n = series.values.size();
  double first = logarithmic ? first_positive_x(series) : series.first_x;
  // The test for an empty series keeps n - 1 from wrapping round to a huge unsigned number.
  double last = series.first_x + static_cast<double>(n == 0 ? 0 : n - 1) * series.step;
  if (!std::isfinite(first) || (logarithmic && !(first > 0))) first = logarithmic ? 1 : 0;
  // Five values from 0 in steps of 0.5 give 0 to 2 on a linear axis and 0.5 to 2 on a logarithmic
  // one. Empty and single-valued series fall through to a range around the first x.
  if (last > first && std::isfinite(last)) return {first, last, logarithmic};
  if (logarithmic) return {std::max(first, 1e-30) / 10, std::max(first, 1e-30) * 10, true};
  return around(first);
}

axis_scale value_extent(const even_series& series, const axis_scale& x, bool logarithmic) {
  double low = std::numeric_limits<double>::infinity();
  // The range starts inverted, so low stays above high if no value is accepted, and the default
  // ranges below are used.
  double high = -low;
  std::optional<log_columns> log_x;
  // Only the x limits of this one-unit area matter, since inside() does not depend on the number
  // of columns.
  if (x.logarithmic && x.low > 0 && x.high > x.low && std::isfinite(x.high))
    log_x.emplace(plot_area({0, 0, 1, 1}, x, {0, 1}));
  for (std::size_t k = 0; k < series.values.size(); ++k) {
    double v = series.values[k];
    double at = series.first_x + static_cast<double>(k) * series.step;
    if (!std::isfinite(v) || (logarithmic && !(v > 0))) continue;
    if (log_x ? !log_x->inside(at) : (x.logarithmic && !(at > 0)) || !inside_axis(fraction(at, x))) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  if (!(low <= high)) return logarithmic ? axis_scale{0.1, 10, true} : axis_scale{-1, 1, false};
  if (logarithmic) {
    // The margin is a factor, reckoned on at least one decade: values from 10 to 1000 widen by
    // 10^0.12 to about 7.6 and 1318, and a constant series still gets 10^0.06 either side.
    double margin = std::pow(10.0, value_margin * std::max(std::log10(high / low), 1.0));
    return {low / margin, high * margin, true};
  }
  if (low == high) return around(low);
  double margin = value_margin * (high - low);
  return {low - margin, high + margin, false};
}

axis_scale with_room_above(const axis_scale& y, double height, double depth) {
  // A depth that fills the whole plot would make the divisor below zero or negative, so the axis
  // is then left unchanged.
  if (!(depth > 0) || !(height > depth)) return y;
  double low = coordinate(y.low, y.logarithmic);
  double high = coordinate(y.high, y.logarithmic);
  // For a height of 250 and a depth of 50, an axis from 0 to 10 is extended to 12.5, which puts 10
  // exactly 50 below the top.
  double widened = low + (high - low) * height / (height - depth);
  axis_scale out = y;
  out.high = y.logarithmic ? std::pow(10.0, widened) : widened;
  return out;
}

}  // namespace figures
