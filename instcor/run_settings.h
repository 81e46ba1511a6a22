#pragma once
// How a run is driven. At the dialogue a person answers every question; on
// the command line the answers are supplied in advance, so a question that
// only a person could answer (continue after a failed read?) ends the trace
// with its cause instead, and a few steps take the command line's choices.
// One setting per process, like the info level.
#include <string>
#include <string_view>

namespace instcor {

struct run_settings {
  // Where the scratch spectra and the sac command file go: a directory
  // ending in '/', or empty for the working directory.
  std::string scratch_directory = "/tmp/";
  // The answers come from the command line, not from a person.
  bool answers_supplied = false;
  // Deconvolve with the band the automatic search finds, without asking how
  // the band is to be chosen.
  bool automatic_band = false;
  // After the velocity correction, differentiate once more (accelerations).
  bool acceleration = false;
  // The output holds the transform length, as the dialogue writes it;
  // otherwise it is cut back to the samples of the input.
  bool keep_transform_length = true;
  // With supplied answers: the files that receive the cause of a failure
  // and the warnings, one a line.
  std::string cause_file;
  std::string warning_file;
  // With supplied answers: where a deconvolution draws its figure (an
  // absolute path, for the run works in its scratch directory), and the
  // name the user knows it by; empty for no figure.
  std::string figure_path;
  std::string figure_name;
};

run_settings& settings();

// Supplied answers: writes the cause and ends the run with exit status 1.
[[noreturn]] void not_corrected(std::string_view cause);
// Supplied answers: keeps the warning for the trace's report.
void warn(std::string_view warning);

}  // namespace instcor
