/*
 * Turns a composed SVG into plain data that tests can compare, and measures the picture rendered
 * from it. One path parses the SVG text with pugixml and gathers the title, then the texts, lines,
 * rectangles and polylines of each panel. The other runs the external renderer to get a PNG, reads
 * that into RGBA bytes and counts coloured pixels within an area. The two meet in coloured_pixels,
 * where a plot area from the parsed SVG is used directly as pixel coordinates, so the picture must
 * be rendered at one pixel per SVG unit.
 */
#include "tests/figures/figure_checks.h"

#include <png.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "tests/support/test_support.h"

namespace figurecheck {
namespace {

// The renderer's zero-width space returns the baseline after a superscript.
std::string without_zero_width_spaces(std::string s) {
  const std::string zwsp = "\u200b";
  // Each pass shortens the string, so the search ends once no such character is left.
  for (std::size_t at; (at = s.find(zwsp)) != std::string::npos;) s.erase(at, zwsp.size());
  return s;
}

std::string text_of(const pugi::xml_node& text) {
  // The text as a reader sees it: an exponent written as "^" + digits.
  std::string shown;
  for (pugi::xml_node child : text.children()) {
    if (child.type() == pugi::node_pcdata) {
      shown += child.value();
    } else {
      std::string raised = child.child_value();
      // Only a child element with its own font-size counts as raised: "10" followed by such a
      // child holding "-3" reads "10^-3". Other child elements are run in unchanged.
      bool exponent = !child.attribute("font-size").empty();
      shown += exponent ? "^" + raised : raised;
    }
  }
  return without_zero_width_spaces(shown);
}

std::vector<std::pair<double, double>> points_of(const std::string& list) {
  std::vector<std::pair<double, double>> points;
  std::istringstream in(list);
  std::string pair;
  // Whitespace separates the pairs and a comma the two numbers, so "1,2 3,4" gives (1,2) and
  // (3,4). std::stod throws on text that is not a number.
  while (in >> pair) {
    std::size_t comma = pair.find(',');
    points.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
  }
  return points;
}

panel panel_of(const pugi::xml_node& g) {
  panel p;
  p.id = g.attribute("id").value();
  // Without a clip rectangle pugixml returns a null node whose attributes read as 0, leaving an
  // empty plot area that a test can detect by its width.
  pugi::xml_node clip = g.select_node(".//clipPath/rect").node();
  p.plot = {clip.attribute("x").as_double(), clip.attribute("y").as_double(),
            clip.attribute("width").as_double(), clip.attribute("height").as_double()};
  // The leading dot keeps the search below this group; a bare "//" would start at the document
  // root and collect the texts of other panels too.
  for (pugi::xpath_node t : g.select_nodes(".//text")) p.texts.push_back(text_of(t.node()));
  // Testing @fill by itself also leaves out rectangles that have no fill attribute.
  for (pugi::xpath_node r : g.select_nodes(".//rect[@fill and @fill!='none']")) {
    pugi::xml_node n = r.node();
    p.shaded.push_back({n.attribute("x").as_double(), n.attribute("y").as_double(),
                        n.attribute("width").as_double(), n.attribute("height").as_double()});
  }
  for (pugi::xpath_node l : g.select_nodes(".//line[@stroke-dasharray]"))
    p.dashed_lines.push_back(l.node().attribute("x1").as_double());
  for (pugi::xpath_node l : g.select_nodes(".//line")) {
    pugi::xml_node n = l.node();
    p.lines.push_back({n.attribute("x1").as_double(), n.attribute("y1").as_double(),
                       n.attribute("x2").as_double(), n.attribute("y2").as_double(),
                       n.attribute("stroke").value(), !n.attribute("stroke-dasharray").empty()});
  }
  for (pugi::xpath_node r : g.select_nodes(".//rect[@fill='none' and @stroke-dasharray]")) {
    pugi::xml_node n = r.node();
    p.dashed_outlines.push_back({n.attribute("x").as_double(), n.attribute("y").as_double(),
                                 n.attribute("width").as_double(), n.attribute("height").as_double()});
  }
  for (pugi::xpath_node l : g.select_nodes(".//polyline")) {
    auto points = points_of(l.node().attribute("points").value());
    // Copied before the move two lines down, which empties the local list.
    p.line_points.insert(p.line_points.end(), points.begin(), points.end());
    p.polylines.push_back({l.node().attribute("stroke").value(), std::move(points)});
  }
  return p;
}

}  // namespace

bool contains(const std::vector<std::string>& texts, const std::string& text) {
  // Matches a whole text, not a part: "T1" is not found in "T1 P".
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool figure::has_text(const std::string& text) const {
  if (title == text) return true;
  return std::any_of(panels.begin(), panels.end(),
                     [&](const panel& p) { return contains(p.texts, text); });
}

figure parse_figure(const std::string& svg) {
  figure f;
  pugi::xml_document doc;
  pugi::xml_parse_result r = doc.load_string(svg.c_str());
  if (!r) {
    f.parse_error = r.description() + std::string(" at offset ") + std::to_string(r.offset);
    return f;
  }
  pugi::xml_node root = doc.document_element();
  f.root_name = root.name();
  // Looks only at direct children of the root, so a text inside a panel never becomes the title.
  for (pugi::xml_node child : root.children()) {
    if (std::string(child.name()) == "text" && f.title.empty()) f.title = text_of(child);
    if (std::string(child.name()) == "g" && std::string(child.attribute("class").value()) == "panel")
      f.panels.push_back(panel_of(child));
  }
  return f;
}

std::optional<std::string> renderer() {
  std::string path = RSVG_CONVERT_BIN;
  // The path is fixed at compile time, so the file is looked for again at run time; tests can skip
  // rendering when nothing is returned.
  if (path.empty() || !testsupport::file_exists(path)) return std::nullopt;
  return path;
}

std::string render(const std::string& svg_path, const std::string& png_path) {
  testsupport::run_options o;
  o.args = {"-o", png_path, svg_path};
  // Dereferences the optional unchecked: call this only after renderer() has returned a path.
  testsupport::run_result r = testsupport::run_program(*renderer(), o);
  if (r.status != 0) return "rsvg-convert failed (" + std::to_string(r.status) + "): " + r.err;
  return {};
}

image read_png(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  image img;
  // A failed read returns an image of width and height 0, which a size check catches.
  if (!png_image_begin_read_from_file(&png, path.c_str())) return img;
  // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from the format;
  // coloured_pixels relies on its four bytes per pixel.
  png.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return img;
  }
  img.width = static_cast<int>(png.width);
  img.height = static_cast<int>(png.height);
  img.rgba = std::move(pixels);
  return img;
}

int coloured_pixels(const image& img, const area& a) {
  constexpr int border = 2;
  constexpr int least_chroma = 40;
  // Rounds inward, then takes off the border: x 10.3 with width 20 gives columns 13 to 27.
  // Clamping to the image keeps the index below in range, and an empty image or area counts 0.
  int x0 = std::max(0, static_cast<int>(std::ceil(a.x)) + border);
  int y0 = std::max(0, static_cast<int>(std::ceil(a.y)) + border);
  int x1 = std::min(img.width, static_cast<int>(std::floor(a.x + a.width)) - border);
  int y1 = std::min(img.height, static_cast<int>(std::floor(a.y + a.height)) - border);
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const unsigned char* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
      int high = std::max({p[0], p[1], p[2]});
      int low = std::min({p[0], p[1], p[2]});
      // A grey has nearly equal channels: (120, 120, 120) differs by 0 and is passed over, while
      // (200, 150, 150) differs by 50 and counts. Fully transparent pixels are left out.
      if (p[3] > 0 && high - low >= least_chroma) ++count;
    }
  return count;
}

}  // namespace figurecheck
