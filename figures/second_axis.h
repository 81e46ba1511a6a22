#pragma once
// A second value axis at the right of a plot area, for a series that
// shares the panel's x axis but not its unit: ticks and labels outside the
// right edge of the frame, the axis label beyond them, in the series'
// colour so that the reader knows which curve it measures.
#include <string_view>

#include "figures/plot_area.h"
#include "figures/style.h"
#include "figures/svg_document.h"

namespace figures {

void draw_right_axis(svg_document& svg, const plot_area& area, const axis_ticks& ticks,
                     std::string_view label, std::string_view colour, const figure_style& style);

}  // namespace figures
