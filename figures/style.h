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
  std::string_view trace = "#1a4f9c";       // seismograms, raw traces and their spectra
  std::string_view corrected = "#0b7a5c";   // corrected traces and their spectra
  std::string_view spectrum = "#b8321f";    // responses and spectra
  std::string_view taper = "#d97a00";       // the weight of the band used
  // The band used: lightly over its tapers (T6..T7, T8..T9), darker over
  // its clean part (T7..T8), in greys tinted too little to read as data.
  std::string_view band_taper = "#e6ebf2";
  std::string_view band_core = "#cfd9e6";
  std::string_view band_edge = "#5a6678";      // the lines of the four edges used
  std::string_view automatic_band = "#333333";  // its thin outline
  std::string_view water_level = "#6b6b6b";
  std::string_view origin_mark = "#000000";
  std::string_view pick_mark = "#6b6b6b";

  double frame_width = 1.0;
  double tick_width = 1.0;
  double grid_width = 0.6;
  double trace_width = 0.8;
  double spectrum_width = 1.4;
  double band_edge_width = 0.9;
  double automatic_band_width = 1.0;
  std::string_view automatic_band_dash = "2 2";
  double taper_width = 1.8;
  double mark_width = 1.0;
  std::string_view dash = "5 3";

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

  // The correction figure, in the proportions of a landscape A4 page (and
  // printed across one, its annotations stay near 8 points): the
  // traces in a column at the left, the spectra, the response and its
  // phase in a column at the right; the right column keeps room for a
  // second amplitude axis.
  double correction_width = 1400;
  double correction_height = 990;
  double left_column_left = 100;
  double left_column_width = 540;
  double right_column_left = 790;
  double right_column_width = 515;
  double spectra_plot_height = 250;
  double response_plot_height = 250;
  double phase_plot_height = 170;
};

inline constexpr figure_style house_style{};

}  // namespace figures
