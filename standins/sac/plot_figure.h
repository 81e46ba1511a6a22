#pragma once
// The plot as a figure: when the environment variable SAC_PLOT_DIR names a
// directory, each p1 of a run also writes its panels there as an SVG
// figure, p1-1.svg for the first plot, p1-2.svg for the next, so that the
// spectra can be looked at in an image viewer or a browser while the
// picks are typed.
#include "standins/sac/session.h"

namespace standins::sac {

// A figure that cannot be written is reported on the error stream; the
// run goes on.
void write_plot_figure(session& run);

}  // namespace standins::sac
