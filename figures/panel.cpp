/*
 * Adds up the vertical room that stacked panels need, and paints one panel from back to front.
 * stack_panels fixes the frames and the total height before anything is drawn. draw_panel then
 * works in one frame and returns the plot area it used, so marks drawn afterwards fall on the same
 * axes.
 */
#include "figures/panel.h"

namespace figures {

stacked_layout stack_panels(std::span<const double> plot_heights, const figure_style& style) {
  stacked_layout layout{style.figure_width, style.title_band, {}};
  double plot_width = style.figure_width - style.left_margin - style.right_margin;
  for (double h : plot_heights) {
    double top = layout.height + style.heading_band;
    layout.frames.push_back({style.left_margin, top, plot_width, h});
    // With the house style, two plots of 260 get frames starting at 72 and 422, and the figure
    // ends at 744.
    layout.height = top + h + style.below_plot;
  }
  return layout;
}

void draw_title(svg_document& svg, std::string_view title, const figure_style& style) {
  svg.text({style.left_margin, style.title_band - 14}, title,
           {style.title_size, style.ink, anchor::start, true});
}

plot_area draw_panel(svg_document& svg, const box& frame, const panel_content& content,
                     const figure_style& style,
                     const std::function<void(const plot_area&)>& underlay) {
  double heading_line = frame.y - 8;
  svg.text({frame.x, heading_line}, content.heading, {style.heading_size, style.ink});
  if (!content.note.empty())
    svg.text({frame.right(), heading_line}, content.note,
             {style.annotation_size, style.ink, anchor::end});
  plot_area area(frame, content.x, content.y);
  // Ticks come from the area rather than from content, because the area may have replaced an axis
  // it could not draw.
  panel_ticks ticks = choose_ticks(area, style);
  draw_grid(svg, area, ticks, style);
  if (underlay) underlay(area);
  draw_series(svg, area, content.series, content.line);
  draw_axes(svg, area, ticks, content.x_label, content.y_label, style);
  return area;
}

}  // namespace figures
