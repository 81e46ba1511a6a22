#include "instcor/run_figure.h"

#include <complex>

#include "figures/correction_figure.h"
#include "figures/figure_file.h"
#include "figures/trace_files.h"
#include "instcor/run_settings.h"
#include "traceio/sac.h"

namespace instcor {

namespace {

// The result is scaled to nanometres, or left in the SI units of the
// response (counts per m/s): units 3 and 4 of the dialogue.
std::string corrected_unit(const run_state& run) {
  const std::string length = run.nano ? "nm" : "m";
  switch (run.unit) {
    case unit_choice::displacement: return length;
    case unit_choice::acceleration: return length + "/s²";
    default: return length + "/s";
  }
}

// A displacement is corrected with the velocity response times i omega.
std::string response_unit(const run_state& run) {
  return run.unit == unit_choice::displacement ? "counts/m" : "counts/(m/s)";
}

figures::correction_figure_input figure_input(const run_state& run, const correction_view& view) {
  figures::correction_figure_input in;
  // The header in memory is the input's, with the output's marks set.
  in.identity = figures::identity_of(traceio::current_header());
  in.begin = run.begin;
  in.delta = run.delta;
  in.raw_counts.assign(view.raw.begin(), view.raw.end());
  in.corrected.assign(view.corrected.begin(), view.corrected.end());
  in.corrected_unit = corrected_unit(run);
  in.response_amplitude.reserve(view.response.size());
  for (const cfloat& r : view.response) in.response_amplitude.push_back(std::abs(r));
  in.df = run.df;
  in.response_unit = response_unit(run);
  for (int i = 0; i < 4; ++i) {
    in.band_edges[static_cast<std::size_t>(i)] = view.band[i];
    in.automatic_band[static_cast<std::size_t>(i)] = view.automatic_band[i];
  }
  return in;
}

}  // namespace

void write_correction_figure(const run_state& run, const correction_view& view) {
  const std::string svg = figures::compose_correction_figure(figure_input(run, view));
  if (!figures::write_figure(settings().figure_path, svg))
    not_corrected("cannot write the figure " + settings().figure_name);
}

}  // namespace instcor
