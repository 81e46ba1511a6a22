#include "figures/label_layout.h"

#include <algorithm>

namespace figures {
namespace {

constexpr double inset = 4;       // between a label and the panel's frame
constexpr double line_gap = 3;    // between a label and its line
constexpr double row_gap = 4;     // between rows of labels
constexpr double descent = 0.25;  // of the text size, below the baseline

bool overlap(const box& a, const box& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// Characters counted as the reader sees them: UTF-8 continuation bytes
// take no room of their own, nor the caret that raises an exponent.
double glyph_width(unsigned char c) {
  if ((c & 0xC0) == 0x80 || c == '^') return 0;
  if (c == ' ' || c == '.' || c == ',' || c == ':' || c == 'i' || c == 'l' || c == '(' || c == ')')
    return 0.4;
  if (c == 'm' || c == 'M' || c == 'W' || c == 'w') return 0.95;
  if (c >= 'A' && c <= 'Z') return 0.74;
  return 0.64;
}

}  // namespace

double text_width(const std::string& text, double size) {
  double em = 0;
  for (unsigned char c : text) em += glyph_width(c);
  return em * size;
}

label_rows place_labels(const box& panel, const std::vector<label_request>& requests, double text_size) {
  label_rows rows;
  const double height = text_size * (1 + descent);
  const double row_step = height + row_gap;
  for (const label_request& r : requests) {
    double width = text_width(r.text, text_size);
    double left = r.preferred == side::right ? r.x + line_gap : r.x - line_gap - width;
    if (left + width > panel.right() - inset) left = r.x - line_gap - width;
    if (left < panel.x + inset) left = r.x + line_gap;
    left = std::clamp(left, panel.x + inset, std::max(panel.x + inset, panel.right() - inset - width));
    box bounds{left, panel.y + inset, width, height};
    while (std::any_of(rows.labels.begin(), rows.labels.end(),
                       [&](const placed_label& p) { return overlap(p.bounds, bounds); }))
      bounds.y += row_step;
    rows.labels.push_back({r.text, r.x, bounds, {left, bounds.y + text_size}});
    rows.depth = std::max(rows.depth, bounds.bottom() + inset - panel.y);
  }
  return rows;
}

}  // namespace figures
