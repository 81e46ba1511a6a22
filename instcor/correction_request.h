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
  // T0..T3 in Hz; empty for the band the automatic search finds.
  std::optional<std::array<float, 4>> band;
  output_length length = output_length::trimmed;
  // Where the scratch spectra go: a directory ending in '/', or empty for
  // the working directory; named "specd.", "specr.", "spec." + user.
  std::string scratch_directory;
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
