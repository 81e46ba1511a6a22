/*
 * Draws a value axis outward from the right edge of a frame. Positions come from the area's own y
 * scale, so the area passed in must carry the scale of the second series, and the ticks must suit
 * that scale.
 */
#include "figures/second_axis.h"

#include <algorithm>

#include "figures/label_layout.h"

namespace figures {

void draw_right_axis(svg_document& svg, const plot_area& area, const axis_ticks& ticks,
                     std::string_view label, std::string_view colour, const figure_style& style) {
  const box& f = area.frame();
  stroke tick_stroke{colour, style.tick_width};
  text_format tick_text{style.tick_label_size, colour, anchor::start};
  double widest = 0;
  for (const tick& t : ticks.ticks) {
    double y = area.y_position(t.value);
    // Half a unit of tolerance keeps ticks on the very ends of the axis despite rounding.
    if (y < f.y - 0.5 || y > f.bottom() + 0.5) continue;
    double length = t.label.empty() ? style.minor_tick : style.major_tick;
    svg.line({f.right(), y}, {f.right() + length, y}, tick_stroke);
    if (t.label.empty()) continue;
    svg.text({f.right() + style.major_tick + 4, y + 0.36 * style.tick_label_size}, t.label, tick_text);
    widest = std::max(widest, text_width(t.label, style.tick_label_size));
  }
  text_format label_text{style.axis_label_size, colour, anchor::middle};
  label_text.rotation = 90;
  // Only labels actually drawn count towards the widest, so skipped ticks do not push the axis
  // label out.
  double x = f.right() + style.major_tick + 4 + widest + 6 + 0.3 * style.axis_label_size;
  svg.text({x, f.y + f.height / 2}, label, label_text);
}

}  // namespace figures
