#pragma once
// How every figure looks: sizes of text, colours and line widths, and the
// layout of the panels, in SVG user units (pixels at 96 dpi). The series
// are drawn in saturated colours and everything else in greys, so that the
// data stand out on a black-and-white print as well as on screen.
#include <string_view>

namespace figures {

struct figure_style {
  std::string_view font_family = "DejaVu Sans, Helvetica, Arial, sans-serif";

  // Text sizes: a figure of the default width printed across a page of
  // text (16 cm) keeps its smallest text, the annotations, at 7 points.
  double title_size = 19;
  double heading_size = 16;
  double axis_label_size = 16;
  double tick_label_size = 15;
  double annotation_size = 14;

  std::string_view background = "#ffffff";
  std::string_view ink = "#000000";         // frames, ticks, text
  std::string_view grid = "#dddddd";
  std::string_view trace = "#1a4f9c";       // seismograms
  std::string_view spectrum = "#b8321f";    // responses and spectra
  std::string_view band_taper = "#ececec";  // automatic band, T0..T1 and T2..T3
  std::string_view band_core = "#d4d4d4";   // automatic band, T1..T2
  std::string_view band_edge = "#555555";   // the four edges used

  double frame_width = 1.0;
  double tick_width = 1.0;
  double grid_width = 0.6;
  double trace_width = 0.8;
  double spectrum_width = 1.4;
  double band_edge_width = 1.1;
  std::string_view band_edge_dash = "5 3";

  double major_tick = 6;
  double minor_tick = 3.5;

  // Layout: the figure's width; a panel's plot area is the width less the
  // margins, under a heading line and above its tick labels and axis label.
  double figure_width = 900;
  double title_band = 44;
  double left_margin = 100;
  double right_margin = 26;
  double heading_band = 28;
  double below_plot = 62;
  double trace_plot_height = 260;
  double correction_plot_height = 200;
};

inline constexpr figure_style house_style{};

}  // namespace figures
