/*
 * Builds an SVG image as one growing string: the constructor writes the opening tag, each drawing
 * call appends its elements, and finish returns the text with the closing tag. Elements are
 * appended in call order, so later calls paint over earlier ones. Values given by callers are
 * escaped on the way in, in attribute() or text_content(), so they are passed as raw text. The
 * open, close and finish calls share one count of the groups still open.
 */
#include "figures/svg_document.h"

#include <cstdio>

namespace figures {
namespace {

// One decimal is a tenth of a pixel: finer than any screen or print shows.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string s = text;
  // Drops an empty fraction: 12.0 becomes 12, while 12.5 keeps its digit.
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  // A small negative such as -0.04 prints as -0.0, which the line above has cut to -0.
  if (s == "-0") s = "0";
  return s;
}

std::string attribute(std::string_view name, std::string_view value) {
  std::string a(1, ' ');
  a.append(name).append("=\"").append(xml_escaped(value)).append(1, '"');
  return a;
}

std::string attribute(std::string_view name, double value) {
  return attribute(name, number(value));
}

std::string stroke_attributes(const stroke& s) {
  // SVG fills shapes with black by default, so an outline or a curve has to ask for no fill.
  std::string a = attribute("fill", "none") + attribute("stroke", s.colour) +
                  attribute("stroke-width", s.width);
  if (!s.dash.empty()) a += attribute("stroke-dasharray", s.dash);
  return a;
}

std::string_view anchor_name(anchor a) {
  switch (a) {
    case anchor::middle:
      return "middle";
    case anchor::end:
      return "end";
    default:
      return "start";
  }
}

// Signs count anywhere in the run, so in "10^2-5" the whole "2-5" is raised.
bool exponent_character(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+'; }

// The content of a text element: plain runs, and after each "^" the
// exponent raised and set smaller, then the baseline brought back.
std::string text_content(std::string_view content, double size) {
  std::string out;
  std::size_t i = 0;
  while (i < content.size()) {
    std::size_t caret = content.find('^', i);
    // With no caret left, or one that no exponent follows, the rest is written as it stands and
    // the loop ends.
    if (caret == std::string_view::npos || caret + 1 >= content.size() ||
        !exponent_character(content[caret + 1])) {
      out += xml_escaped(content.substr(i));
      break;
    }
    out += xml_escaped(content.substr(i, caret - i));
    std::size_t end = caret + 1;
    while (end < content.size() && exponent_character(content[end])) ++end;
    // For size 10 the exponent moves up by 4 and is set at 7.2. A dy shift lasts beyond its tspan,
    // unlike the font size, so the same amount must be given back; both print with the same
    // rounding and cancel exactly.
    double rise = 0.4 * size;
    out += "<tspan" + attribute("dy", -rise) + attribute("font-size", 0.72 * size) + ">" +
           xml_escaped(content.substr(caret + 1, end - caret - 1)) + "</tspan>";
    // A zero-width space carries the return to the baseline, so nothing
    // after the exponent is needed for the text to come back down.
    out += "<tspan" + attribute("dy", rise) + ">\u200b</tspan>";
    i = end;
  }
  return out;
}

}  // namespace

std::string xml_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Going byte by byte is enough for UTF-8, since the bytes of a multi-byte character never equal
  // an ASCII one. Apostrophes stay as they are because attribute() quotes with double quotes.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

svg_document::svg_document(double width, double height, std::string_view font_family) {
  // The viewBox repeats the width and height, so one unit of drawing is one pixel.
  body_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"" +
          attribute("width", width) + attribute("height", height) +
          attribute("viewBox", "0 0 " + number(width) + " " + number(height)) +
          attribute("font-family", font_family) + ">\n";
}

void svg_document::fill(const box& area, std::string_view colour) {
  body_ += "<rect" + attribute("x", area.x) + attribute("y", area.y) +
           attribute("width", area.width) + attribute("height", area.height) +
           attribute("fill", colour) + "/>\n";
}

void svg_document::outline(const box& area, const stroke& s) {
  body_ += "<rect" + attribute("x", area.x) + attribute("y", area.y) +
           attribute("width", area.width) + attribute("height", area.height) +
           stroke_attributes(s) + "/>\n";
}

void svg_document::line(point from, point to, const stroke& s) {
  body_ += "<line" + attribute("x1", from.x) + attribute("y1", from.y) + attribute("x2", to.x) +
           attribute("y2", to.y) + stroke_attributes(s) + "/>\n";
}

void svg_document::polyline(const std::vector<point>& points, const stroke& s) {
  if (points.empty()) return;
  std::string coordinates;
  // A point such as 123.4,567.8 takes 12 characters with its separator.
  coordinates.reserve(points.size() * 12);
  for (const point& p : points) {
    if (!coordinates.empty()) coordinates += ' ';
    coordinates += number(p.x) + "," + number(p.y);
  }
  body_ += "<polyline" + attribute("points", coordinates) + stroke_attributes(s) +
           attribute("stroke-linejoin", "round") + "/>\n";
}

void svg_document::text(point at, std::string_view content, const text_format& f) {
  std::string a = attribute("x", at.x) + attribute("y", at.y) + attribute("font-size", f.size) +
                  attribute("fill", f.colour);
  if (f.align != anchor::start) a += attribute("text-anchor", anchor_name(f.align));
  if (f.bold) a += attribute("font-weight", "bold");
  // The centre is given because a bare rotate turns about the corner of the drawing and would
  // carry the text away from its point.
  if (f.rotation != 0)
    a += attribute("transform",
                   "rotate(" + number(f.rotation) + " " + number(at.x) + " " + number(at.y) + ")");
  // Painting the stroke first leaves the glyphs on top of it; in the default order the halo would
  // cover their edges.
  if (!f.halo.empty())
    a += attribute("stroke", f.halo) + attribute("stroke-width", 3) +
         attribute("stroke-linejoin", "round") + attribute("paint-order", "stroke");
  body_ += "<text" + a + ">" + text_content(content, f.size) + "</text>\n";
}

void svg_document::open_group(std::string_view css_class, std::string_view id) {
  body_ += "<g" + attribute("class", css_class) + (id.empty() ? "" : attribute("id", id)) + ">\n";
  ++open_groups_;
}

void svg_document::open_clipped_group(const box& area) {
  // Numbered from 1 within the document, so each clipped group refers to its own rectangle.
  std::string id = "plot-area-" + std::to_string(++clip_paths_);
  body_ += "<clipPath" + attribute("id", id) + "><rect" + attribute("x", area.x) +
           attribute("y", area.y) + attribute("width", area.width) +
           attribute("height", area.height) + "/></clipPath>\n";
  body_ += "<g" + attribute("clip-path", "url(#" + id + ")") + ">\n";
  ++open_groups_;
}

void svg_document::close_group() {
  // A surplus call is ignored, which keeps the count from going negative and a stray end tag out
  // of the document.
  if (open_groups_ == 0) return;
  body_ += "</g>\n";
  --open_groups_;
}

std::string svg_document::finish() {
  while (open_groups_ > 0) close_group();
  // The closing tag goes into the returned copy only, so a second call gives the same text.
  return body_ + "</svg>\n";
}

}  // namespace figures
