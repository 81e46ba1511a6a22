#pragma once
// The second half of a run: the response in the chosen unit, the
// convolution or the band-limited deconvolution, the inverse transform, and
// the output file with its header marks, plus the scratch spectra of the
// response and of the result.
#include "instcor/run_state.h"
#include "instcor/work_arrays.h"

namespace instcor {

void correct_and_write(run_state& run, work_arrays& a);

}  // namespace instcor
