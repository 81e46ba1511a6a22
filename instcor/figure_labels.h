#pragma once
// The figure of a deconvolution as far as the output unit and the input's
// header tell it: the trace it names, its time axis, the quantity and the
// units of its panels. The correction adds the samples, spectra, response
// and bands it works with.
#include "figures/correction_figure_data.h"
#include "instcor/correction_request.h"
#include "traceio/header.h"

namespace instcor {

// Sets the identity, begin, delta, quantity and units of the figure's data.
void label_figure(figures::correction_figure_data& figure, const traceio::header& input, output_unit unit);

}  // namespace instcor
