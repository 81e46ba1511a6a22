#pragma once
// The figure of a deconvolution, drawn by the correction itself once the
// output is made, from what it holds at that point: the trace as read, the
// response in the unit of the correction, the automatic band and the band
// used, and the corrected samples as written.
#include <optional>
#include <span>
#include <string>

#include "instcor/correction_request.h"
#include "specaid/specaid.h"
#include "traceio/header.h"

namespace instcor {

struct correction_view {
  const traceio::header* header;     // the output's: the input's with the output's marks
  float begin;                       // B of the input, s
  float delta;                       // DELTA of the output, s
  output_unit unit;
  std::span<const float> raw;        // the input's samples as read, in counts
  std::span<const specaid::cfloat> response;  // bins 0 .. nhalf - 1, k df Hz
  float df;
  const float* automatic_band;       // T0 .. T3 the automatic search found, Hz
  const float* band;                 // T0 .. T3 used, Hz
  std::span<const float> corrected;  // the samples of the output
  std::optional<float> water_level;  // the amplitude the response was raised to, when it was
};

// Writes the figure to the path, replacing the file as a whole; false when
// it cannot be written.
bool write_correction_figure(const std::string& path, const correction_view& view);

}  // namespace instcor
