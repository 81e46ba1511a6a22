/*
 * Turns the correction's view into the input of the figure and writes the figure to a path. The
 * samples and amplitudes are copied out of the view, the unit labels are worked out from the
 * output unit, and the composed figure goes to the file writer, whose success is the result.
 */
#include "instcor/run_figure.h"

#include <complex>

#include "figures/correction_figure.h"
#include "figures/figure_file.h"
#include "figures/trace_files.h"
#include "instcor/output_unit.h"

namespace instcor {

namespace {

// The result is scaled to nanometres, or left in the SI units of the
// response (counts per m/s).
std::string corrected_unit(output_unit unit) {
  const std::string length = in_nanometres(unit) ? "nm" : "m";
  // Velocity takes the default: in nanometres it gives "nm/s", where an acceleration gives
  // "nm/s²".
  switch (motion_of(unit)) {
    case ground_motion::displacement: return length;
    case ground_motion::acceleration: return length + "/s²";
    default: return length + "/s";
  }
}

// A displacement is corrected with the velocity response times i omega.
std::string response_unit(output_unit unit) {
  return motion_of(unit) == ground_motion::displacement ? "counts/m" : "counts/(m/s)";
}

figures::correction_figure_input figure_input(const correction_view& view) {
  figures::correction_figure_input in;
  in.identity = figures::identity_of(*view.header);
  in.begin = view.begin;
  in.delta = view.delta;
  in.raw_counts.assign(view.raw.begin(), view.raw.end());
  in.corrected.assign(view.corrected.begin(), view.corrected.end());
  in.corrected_unit = corrected_unit(view.unit);
  in.response_amplitude.reserve(view.response.size());
  // Only the amplitude is kept; the phase of the response is dropped here.
  for (const specaid::cfloat& r : view.response) in.response_amplitude.push_back(std::abs(r));
  in.df = view.df;
  in.response_unit = response_unit(view.unit);
  // Both band pointers must lead to four values, T0 to T3.
  for (int i = 0; i < 4; ++i) {
    in.band_edges[static_cast<std::size_t>(i)] = view.band[i];
    in.automatic_band[static_cast<std::size_t>(i)] = view.automatic_band[i];
  }
  in.water_level = view.water_level;
  return in;
}

}  // namespace

bool write_correction_figure(const std::string& path, const correction_view& view) {
  return figures::write_figure(path, figures::compose_correction_figure(figure_input(view)));
}

}  // namespace instcor
