#include "instcor/figure_labels.h"

#include <string>

#include "figures/trace_files.h"
#include "instcor/output_unit.h"

namespace instcor {

namespace {

// The result is scaled to nanometres, or left in the SI units of the
// response (counts per m/s).
std::string corrected_unit(output_unit unit) {
  const std::string length = in_nanometres(unit) ? "nm" : "m";
  switch (motion_of(unit)) {
    case ground_motion::displacement: return length;
    case ground_motion::acceleration: return length + "/s²";
    default: return length + "/s";
  }
}

figures::ground_quantity quantity_of(output_unit unit) {
  switch (motion_of(unit)) {
    case ground_motion::displacement: return figures::ground_quantity::displacement;
    case ground_motion::acceleration: return figures::ground_quantity::acceleration;
    default: return figures::ground_quantity::velocity;
  }
}

// A displacement is divided by the velocity response times i omega; an
// acceleration by the velocity response, then differentiated.
std::string response_unit(output_unit unit) {
  return motion_of(unit) == ground_motion::displacement ? "counts/m" : "counts/(m/s)";
}

}  // namespace

void label_figure(figures::correction_figure_data& d, const traceio::header& input, output_unit unit) {
  using traceio::field;
  d.identity = figures::identity_of(input);
  d.begin = input.real(field::B);
  d.delta = input.real(field::DELTA);
  d.corrected_unit = corrected_unit(unit);
  d.quantity = quantity_of(unit);
  d.raw_spectrum_unit = "counts/Hz";
  d.corrected_spectrum_unit = d.corrected_unit + "/Hz";
  d.response_unit = response_unit(unit);
}

}  // namespace instcor
