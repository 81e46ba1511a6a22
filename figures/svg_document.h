#pragma once
// A small writer of SVG documents: filled and outlined rectangles, lines,
// polylines and text, in groups that may be clipped to a rectangle. The
// text of a figure is plain UTF-8; "^" followed by an exponent (such as
// "10^-3") is set as a superscript.
#include <string>
#include <string_view>
#include <vector>

namespace figures {

struct point {
  double x;
  double y;
};

struct box {
  double x;
  double y;
  double width;
  double height;
  double right() const { return x + width; }
  double bottom() const { return y + height; }
};

struct stroke {
  std::string_view colour;
  double width;
  std::string_view dash = {};
};

enum class anchor { start, middle, end };

struct text_format {
  double size;
  std::string_view colour;
  anchor align = anchor::start;
  bool bold = false;
  double rotation = 0;  // degrees, clockwise, about the anchor point
  std::string_view halo = {};  // a colour drawn round the glyphs, keeping text legible over lines
};

class svg_document {
 public:
  svg_document(double width, double height, std::string_view font_family);

  void fill(const box& area, std::string_view colour);
  void outline(const box& area, const stroke& s);
  void line(point from, point to, const stroke& s);
  void polyline(const std::vector<point>& points, const stroke& s);
  void text(point at, std::string_view content, const text_format& f);

  // Groups nest; a clipped group shows only what falls inside its box.
  void open_group(std::string_view css_class, std::string_view id = {});
  void open_clipped_group(const box& area);
  void close_group();

  // The document, with every group still open closed.
  std::string finish();

 private:
  std::string body_;
  int open_groups_ = 0;
  int clip_paths_ = 0;
};

// Text with the characters XML reserves written as entities.
std::string xml_escaped(std::string_view text);

}  // namespace figures
