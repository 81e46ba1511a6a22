#pragma once
// A trace drawn as plain text: the file name, a grid of rows with the
// amplitude range at its left, and the x axis below it with labelled ticks:
// frequency in Hz for a spectrum, time in s for a seismogram. Axes may be linear or logarithmic; on a logarithmic
// axis values that are not positive are left out.
#include <string>
#include <vector>

#include "standins/sac/session.h"

namespace standins::sac {

inline constexpr int plot_columns = 85;
inline constexpr int plot_rows = 16;

std::vector<std::string> plot_panel(const trace_in_memory& trace, const plot_axes& axes);

// instcor's spectra carry no reference time and have frequency on their x
// axis; a seismogram has one and runs in seconds.
bool holds_spectrum(const traceio::header& h);

}  // namespace standins::sac
