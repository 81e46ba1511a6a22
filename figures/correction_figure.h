#pragma once
// The figure of one instrument correction, in three panels under a title
// naming the trace: the raw trace against time in counts; the amplitude of
// the response against frequency on logarithmic axes, with the automatic
// band shaded and the four band edges used drawn and labelled; the
// corrected trace against time in its unit.
#include <array>
#include <string>
#include <vector>

#include "figures/style.h"
#include "figures/title.h"

namespace figures {

struct correction_figure_input {
  trace_identity identity;
  float begin = 0.0f;  // B of the raw trace, s
  float delta = 1.0f;  // DELTA of both traces, s
  std::vector<float> raw_counts;
  std::vector<float> corrected;
  std::string corrected_unit;  // "nm", "nm/s" or "nm/s²"
  // The response's amplitude at bin k, k * df Hz, from 0 Hz up to the
  // Nyquist frequency.
  std::vector<float> response_amplitude;
  float df = 0.0f;
  std::string response_unit;  // may be empty
  std::array<float, 4> band_edges{};      // T0 .. T3 used, Hz
  std::array<float, 4> automatic_band{};  // T0 .. T3 found automatically, Hz
};

std::string compose_correction_figure(const correction_figure_input& in,
                                      const figure_style& style = house_style);

// "T2 12.5 Hz": an edge's label, with three significant digits.
std::string band_edge_label(int edge, float frequency);

}  // namespace figures
