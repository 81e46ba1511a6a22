#pragma once
// One instcor run: the dialogue, the trace and its spectrum, the response
// and the choice of correction (run.cpp), then the correction and output
// stage (correction_stage.cpp). Here is what the two halves share: the info
// level, the run state, the work arrays and the names of the scratch files.
#include <cstdlib>
#include <memory>
#include <string_view>

#include "freeform/fixed_text.h"
#include "specaid/specaid.h"

namespace instcor {

using specaid::cfloat;

// The info level: 1 selects the long prompts, explanations and reports,
// any other value the short forms.
extern int information;

enum class correction_choice { convolve = 1, deconvolve = 2 };
// No unit is asked for a convolution. Acceleration is not a dialogue
// answer: the command line asks for it.
enum class unit_choice { none = 0, velocity = 1, displacement = 2, acceleration = 3 };

// What a run knows once the dialogue has chosen the correction. On the
// spectral grid, array element k holds the frequency k df, and elements 0 to
// nhalf - 1 run from 0 Hz to the Nyquist frequency (band edges count these
// bins from 1, band_edges.h).
struct run_state {
  freeform::fixed_text<8> user;     // USER, the end of the scratch file names
  freeform::fixed_text<70> input;   // name of the input trace file
  freeform::fixed_text<24> output;  // name of the output trace file

  int npts = 0;      // samples of the first read; samples after the inverse transform (nfft)
  float begin = 0;   // B of the first read, s
  float delta = 0;   // DELTA of the first read, s; 1/(nfft df) after the inverse transform
  int samples_read = 0;  // samples of the first read, kept

  int nfft = 0;      // transform length, samples (and bins of the full spectrum)
  float df = 0;      // frequency step, Hz
  int nhalf = 0;     // bins from 0 Hz to the Nyquist frequency, nfft/2 + 1
  float fmax = 0;    // Nyquist frequency, Hz

  freeform::fixed_text<8> channel;  // KCMPNM after the channel mapping

  correction_choice correction = correction_choice::convolve;
  unit_choice unit = unit_choice::none;
  bool nano = true;  // scale the result to nanometres (1e9) or back (1e-9)
  int cmplt = 1;     // the spectrum handed to the inverse transform is complete
};

// The four arrays of a run, sized to its transform length once the run
// knows how many samples the trace holds: a short trace pays only for
// itself. The longest trace a run takes is 2^24 samples.
inline constexpr int capacity = 16777216;

// Smallest power of two not below the number of samples (1 for none): the
// length the forward transform pads the trace to.
int transform_length(int samples);

class work_arrays {
  struct release {
    void operator()(void* p) const { std::free(p); }
  };
  // None is cleared: each is written before it is read (r with zeros when
  // the run goes on without a response).
  std::unique_ptr<float, release> x_;
  std::unique_ptr<cfloat, release> spectrum_, r_, dum_;

 public:
  // length: the transform length of the trace, at most capacity.
  explicit work_arrays(int length);

  int length;
  float* x;          // trace, then spectra for the scratch files, then the result
  cfloat* spectrum;  // spectrum of the trace, corrected in place
  cfloat* r;         // instrument response per frequency bin up to the Nyquist bin
  cfloat* dum;       // transform work space; buffer of the second read
};

// The scratch files a run leaves behind, personal to the user: "specd.",
// "specr.", "spec." and "smac." followed by the first 8 characters of USER,
// each held in a 20-character field, in the scratch directory of the run
// (/tmp at the dialogue, run_settings.h).
using scratch_name = freeform::fixed_text<20>;

inline constexpr std::string_view trace_spectrum_prefix = "specd.";
inline constexpr std::string_view response_spectrum_prefix = "specr.";
inline constexpr std::string_view result_spectrum_prefix = "spec.";
inline constexpr std::string_view command_file_prefix = "smac.";

scratch_name scratch_file(std::string_view prefix, const freeform::fixed_text<8>& user);

// USER cut to 8 characters or blank-padded; all blanks when it is not set.
freeform::fixed_text<8> user_from_environment();

// Returns the exit status of a run that reaches its end.
int run();

// The second half of a run: the response in the chosen unit, the
// convolution or the band-limited deconvolution, the inverse transform, and
// the output file with its header marks, plus the scratch spectra of the
// response and of the result.
void correct_and_write(run_state& run, work_arrays& a);

}  // namespace instcor
