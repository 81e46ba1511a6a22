#pragma once
// One correction asked for as a value: everything correct() needs, and
// nothing it takes from the process. The dialogue and the command line
// each fill one; see correct.h.
#include <array>
#include <optional>
#include <string>

#include "traceio/trace.h"

namespace instcor {

class response_source;
class transcript;
class correction_questions;

enum class correction_direction { convolve, deconvolve };

// The unit of a deconvolution's result; a convolution gives counts.
enum class output_unit { nm_per_s, nm, nm_per_s2, m_per_s, m, m_per_s2 };

enum class output_length {
  padded,   // the transform length, as the dialogue writes it
  trimmed,  // cut back to the samples of the input
};

// What is taken off the trace before the taper and the transform.
enum class detrend_kind {
  mean,    // its mean
  linear,  // its least-squares line
};

enum class verbosity {
  brief,  // the short prompts and no reports (info level 0)
  full,   // the long prompts, explanations and band reports (info level 1)
};

struct correction_request {
  traceio::trace trace;    // the input as read, evenly spaced
  std::string trace_name;  // as the user named it, for messages
  const response_source* response = nullptr;
  std::string response_file;
  correction_direction direction = correction_direction::deconvolve;
  output_unit unit = output_unit::nm_per_s;
  // T0..T3 in Hz; empty for the instrument's passband: the automatic
  // search on the velocity response, whatever the unit. Edges beyond the
  // Nyquist frequency are cut to it, with a warning.
  std::optional<std::array<float, 4>> band;
  // Inside the band, response values below max|r| 10^(-dB/20) are raised
  // to that amplitude, keeping their phase, before the division.
  std::optional<float> water_level_db;
  // A cosine taper over this fraction of the trace at each end (0 to 0.5),
  // after the trend is taken off.
  float taper_fraction = 0;
  detrend_kind detrend = detrend_kind::mean;
  // A deconvolution of a trace whose IDEP says it is ground motion
  // already (IDISP, IVEL, IACC) fails instead of going on.
  bool refuse_ground_motion = false;
  output_length length = output_length::trimmed;
  // Where the scratch spectra go: a directory ending in '/', or empty for
  // the working directory; named "specd.", "specr.", "spec." + user.
  std::string scratch_directory;
  // The scratch directory is open to other users (the dialogue's /tmp):
  // each name is used only while free or the user's own, and a spectrum
  // not written ends the correction (scratch_guard.h).
  bool shared_scratch = false;
  std::string user;  // the first 8 characters of USER, blank-padded
  // The amplitude spectra are for a user who looks at them afterwards: the
  // command line writes them only into a scratch directory it keeps.
  bool write_amplitude_spectra = true;
  // Where the output trace is written (durably, replacing the file); empty
  // to leave it to the caller.
  std::string output_path;
  // A figure of a deconvolution; empty for none. figure_name is the name
  // the user knows it by, for messages.
  std::string figure_path;
  std::string figure_name;
  verbosity level = verbosity::full;
  // What the correction shows; nothing when null.
  transcript* log = nullptr;
  // The dialogue's questions asked in the middle of a correction; null on
  // the command line, where the request holds every answer.
  correction_questions* questions = nullptr;
};

}  // namespace instcor
