#pragma once
// The correction on values: the trace's spectrum, the response from the
// request's source, the convolution or the band-limited deconvolution, the
// inverse transform and the output trace with its header marks, plus the
// scratch spectra of the trace, the response and the result. It keeps no
// state of its own and changes nothing of the process (no working
// directory, no header in memory), so traces may be corrected side by side
// in threads.
#include <array>
#include <string>

#include "instcor/correction_request.h"
#include "instcor/correction_result.h"

namespace instcor {

// The dialogue's questions in the middle of a correction, in the order it
// asks them. The command line has none: the request answers them.
class correction_questions {
 public:
  virtual ~correction_questions() = default;
  // After the response: convolve or deconvolve, and the unit.
  virtual void choose_correction(correction_direction& direction, output_unit& unit) = 0;
  // Before the automatic search: how the band is to be chosen (2 picked, 3 typed).
  virtual int band_option() = 0;
  // After the search: the band picked or typed. edges holds the automatic
  // band's bins on entry and the chosen band's on return.
  virtual std::array<float, 4> choose_band(int option, float df, int nhalf, int edges[4]) = 0;
  // Once the corrected samples are there, before anything is written.
  virtual posixio::status before_output() = 0;
};

// The spectral grid is built from DELTA and the output's time axis from B:
// values that cannot be a sampling interval or a time are refused.
posixio::status check_time_axis(const std::string& trace_name, float begin, float delta);

// Never throws: a lack of memory is a failure like any other.
correction_outcome correct(const correction_request& request);
// The same, with the trace's samples taken over as the transform's array
// rather than copied (kept with the request when a figure shows them).
correction_outcome correct(correction_request&& request);

// The bytes a correction of a trace of that many samples holds at its
// peak: the work arrays of its transform length, the response, the input
// and the output, and with a figure what the figure is drawn from (both
// traces, two spectra, the response's amplitude and phase).
long long working_set_bytes(long long samples, bool with_figure = false);

// "not enough memory for N samples (needs X MiB)", X the bytes rounded up.
std::string not_enough_memory(long long samples, long long bytes);

}  // namespace instcor
