#pragma once
// The figure of a deconvolution, drawn by the run itself once the output is
// written, from what it holds at that point: the trace as read, the
// response in the unit of the correction, the automatic band and the band
// used, and the corrected samples as written.
#include <span>

#include "instcor/run.h"

namespace instcor {

struct correction_view {
  std::span<const float> raw;        // the input's samples as read, in counts
  std::span<const cfloat> response;  // bins 0 .. nhalf - 1, k df Hz
  const float* automatic_band;       // T0 .. T3 the automatic search found, Hz
  const float* band;                 // T0 .. T3 used, Hz
  std::span<const float> corrected;  // the samples of the output
};

// Writes the figure to the run's figure path (run_settings.h), replacing
// the file as a whole; a figure that cannot be written ends the trace as
// not corrected.
void write_correction_figure(const run_state& run, const correction_view& view);

}  // namespace instcor
