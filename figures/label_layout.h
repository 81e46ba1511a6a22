#pragma once
// Labels of marks along a panel's x axis (band edges, origin, picks), each
// beside its line near the top of the panel: on the preferred side of the
// line, moved inwards where it would leave the panel, and set a row lower
// where it would touch a label already placed, so that no two labels
// overlap and every label lies inside the panel.
#include <string>
#include <vector>

#include "figures/svg_document.h"

namespace figures {

enum class side { right, left };

struct label_request {
  std::string text;
  double x;  // where the mark's line stands
  side preferred;
};

struct placed_label {
  std::string text;
  double x;     // the mark's line
  box bounds;   // the room the text takes
  point baseline_start;  // where the text starts, on its baseline
};

struct label_rows {
  std::vector<placed_label> labels;  // in the order requested
  double depth = 0;  // from the top of the panel to below the lowest row; 0 without labels
};

label_rows place_labels(const box& panel, const std::vector<label_request>& requests, double text_size);

// The width a line of text takes, estimated from its characters at the
// given size (on the wide side, so that estimated boxes that do not touch
// leave the glyphs apart).
double text_width(const std::string& text, double size);

}  // namespace figures
