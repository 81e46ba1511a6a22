#pragma once
// Looking at a figure as its reader does: the SVG parsed by a real XML
// parser into its panels (plot area, texts, the points of its lines), and
// the picture rendered by a real SVG renderer, with its pixels counted.
#include <optional>
#include <string>
#include <vector>

namespace figurecheck {

struct area {
  double x = 0, y = 0, width = 0, height = 0;
};

struct line {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string colour;
  bool dashed = false;
};

struct polyline {
  std::string colour;
  std::vector<std::pair<double, double>> points;
};

struct panel {
  std::string id;
  area plot;                       // the rectangle its series is clipped to
  std::vector<std::string> texts;  // every text, superscripts run in
  std::vector<std::pair<double, double>> line_points;  // of its polylines
  std::vector<polyline> polylines;                     // each, in the order drawn
  std::vector<area> shaded;          // its filled rectangles, in the order drawn
  std::vector<double> dashed_lines;  // where its dashed lines begin, x
  std::vector<line> lines;           // every line, in the order drawn
  std::vector<area> dashed_outlines;  // its rectangles drawn dashed and not filled
};

struct figure {
  std::string parse_error;  // empty when the document parsed
  std::string root_name;
  std::string title;  // the first text outside the panels
  std::vector<panel> panels;
  bool has_text(const std::string& text) const;
};

figure parse_figure(const std::string& svg);
bool contains(const std::vector<std::string>& texts, const std::string& text);

// The renderer, or nothing when it is not installed.
std::optional<std::string> renderer();
// Renders svg_path to png_path; the renderer's error output when it fails.
std::string render(const std::string& svg_path, const std::string& png_path);

struct image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};
image read_png(const std::string& path);

// Pixels inside the area (less a border of two pixels, which the frame
// takes) that show a colour rather than a grey: the series are drawn in
// colour, grids, shading, frames and text in greys.
int coloured_pixels(const image& img, const area& a);

}  // namespace figurecheck
