#pragma once
// The figure of one instrument correction, for judging the band it used,
// in five panels under a title naming the trace: at the left the raw trace
// in counts and the corrected trace in its unit, against time (since the
// origin when the header gives one, with the origin and the picks marked);
// at the right, on one logarithmic frequency axis, the amplitude spectra
// of both traces, the amplitude of the response the spectrum is divided
// by with the band used shaded, its taper as a curve, the automatic band
// outlined and the water level, and beneath it the response's phase.
#include <string>

#include "figures/correction_figure_data.h"
#include "figures/style.h"

namespace figures {

std::string compose_correction_figure(const correction_figure_data& data,
                                      const figure_style& style = house_style);

// Writes the figure to path, replacing the file as a whole (figure_file.h);
// false when it cannot be written.
bool write_correction_figure(const correction_figure_data& data, const std::string& path);

}  // namespace figures
