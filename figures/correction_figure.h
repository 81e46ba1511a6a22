#pragma once
// The figure of one instrument correction, for judging the band it used,
// in five panels under a title naming the trace: at the left the raw trace
// in counts and the corrected trace in its unit, against time (since the
// origin when the header gives one, with the origin and the picks marked);
// at the right, on one logarithmic frequency axis, the amplitude spectra
// of both traces, the amplitude of the response the spectrum is divided
// by with the band used shaded, its taper as a curve, the automatic band
// outlined and the water level, and beneath it the response's phase.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "figures/correction_figure_data.h"
#include "figures/style.h"
#include "figures/title.h"

namespace figures {

std::string compose_correction_figure(const correction_figure_data& data,
                                      const figure_style& style = house_style);

// Writes the figure to path, replacing the file as a whole (figure_file.h);
// false when it cannot be written.
bool write_correction_figure(const correction_figure_data& data, const std::string& path);

// What a run of instcor hands over today: the samples, the response's
// amplitude and the two bands. The spectra are computed from the samples
// on the response's bins; the phase is not known.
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
  std::string response_unit;  // "counts/m" for a displacement; may be empty
  std::array<float, 4> band_edges{};      // T6 .. T9 used, Hz
  std::array<float, 4> automatic_band{};  // T6 .. T9 found automatically, Hz
  std::optional<float> water_level;       // in the response's unit, when one was applied
};

// Taken by value: the samples move into the figure's data rather than
// being copied once more.
correction_figure_data figure_data_of(correction_figure_input in);
std::string compose_correction_figure(correction_figure_input in, const figure_style& style = house_style);

}  // namespace figures
