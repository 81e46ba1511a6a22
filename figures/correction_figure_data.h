#pragma once
// What the figure of one instrument correction shows, as plain values: the
// trace before and after, the amplitude spectra of both, the response the
// spectrum was divided by (amplitude and phase), the band used, the band
// found automatically and the water level. Everything on a frequency axis
// lies on the bins of the correction's transform: bin k at k * df Hz, from
// 0 Hz up to the Nyquist frequency.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "figures/title.h"

namespace figures {

// The quantity of the corrected trace. A displacement is the spectrum
// divided by the displacement response; a velocity is divided by the
// velocity response, and an acceleration is that velocity differentiated.
enum class ground_quantity { displacement, velocity, acceleration };

struct correction_figure_data {
  // Network, station, location, channel, reference time, and the origin
  // (O, KEVNM) and picks (T0 .. T5, A) the time axes mark.
  trace_identity identity;
  float begin = 0.0f;  // B of both traces, s
  float delta = 1.0f;  // DELTA of both traces, s

  std::vector<float> raw;  // the trace as read, in counts
  std::vector<float> corrected;
  std::string corrected_unit;  // "nm", "nm/s", "nm/s²", or "m", "m/s", "m/s²"
  ground_quantity quantity = ground_quantity::velocity;

  float df = 0.0f;  // Hz between bins
  std::vector<float> raw_spectrum;  // |spectrum| of the raw trace per bin
  std::string raw_spectrum_unit;    // "counts/Hz"
  std::vector<float> corrected_spectrum;  // |spectrum| of the corrected trace per bin
  std::string corrected_spectrum_unit;    // "nm/s/Hz"

  // The response the spectrum is divided by (see ground_quantity), per bin.
  std::vector<float> response_amplitude;
  std::string response_unit;  // "counts/(m/s)", "counts/m"
  std::vector<float> response_phase;  // degrees, unwrapped; empty when not known

  std::array<float, 4> band{};  // T6 .. T9 used, Hz
  std::optional<std::array<float, 4>> automatic_band;  // T6 .. T9 found automatically
  std::optional<float> water_level;  // in the response's unit
};

}  // namespace figures
