#pragma once
// Panels stacked down a figure under its title: the layout, and one panel
// drawn whole (heading, grid, series, frame, ticks, labels).
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "figures/plot_area.h"
#include "figures/style.h"
#include "figures/svg_document.h"

namespace figures {

struct stacked_layout {
  double width;
  double height;
  std::vector<box> frames;  // the plot area of each panel, top to bottom
};

stacked_layout stack_panels(std::span<const double> plot_heights, const figure_style& style);

void draw_title(svg_document& svg, std::string_view title, const figure_style& style);

struct panel_content {
  std::string_view heading;
  std::string_view note;  // set at the right of the heading line
  even_series series;
  axis_scale x;
  axis_scale y;
  std::string_view x_label;
  std::string_view y_label;
  stroke line;
};

// Draws the panel into the frame; underlay, when given, draws between the
// grid and the series. Returns the plot area, for drawing over it.
plot_area draw_panel(svg_document& svg, const box& frame, const panel_content& content,
                     const figure_style& style,
                     const std::function<void(const plot_area&)>& underlay = {});

}  // namespace figures
