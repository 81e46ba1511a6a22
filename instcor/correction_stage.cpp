#include <cmath>
#include <complex>
#include <span>
#include <string>

#include "freeform/output.h"
#include "instcor/band_edges.h"
#include "instcor/continue_question.h"
#include "instcor/run.h"
#include "instcor/run_figure.h"
#include "instcor/run_settings.h"
#include "posixio/exit_status.h"
#include "posixio/replace_file.h"
#include "specaid/modulus.h"
#include "traceio/sac.h"

namespace instcor {

namespace {

// Deliberately inexact (2 pi is 6.28318531): every corrected trace depends on this value.
constexpr float two_pi = 6.2831859f;

// Angular frequency at array index i, the bin of frequency i df.
float omega(int i, float df) { return two_pi * (static_cast<float>(i) * df); }

[[noreturn]] void output_not_written(const run_state& run) {
  posixio::end_run(posixio::exit_status::failure,
                   "instcor: output file " + std::string(run.output.trimmed()) + " not written");
}

// Frequency of a band edge, a bin counted from 1.
float bin_frequency(int edge, float df) { return df * static_cast<float>(edge - 1); }

// A displacement response is the velocity response times i omega.
void response_in_unit(const run_state& run, cfloat* r) {
  if (run.unit != unit_choice::displacement) return;
  for (int k = 0; k < run.nhalf; ++k) r[k] = r[k] * cfloat(0.0f, omega(k, run.df));
}

void write_response_scratch(const run_state& run, work_arrays& a) {
  for (int k = 0; k < run.nfft; ++k) a.x[k] = k < run.nhalf ? specaid::modulus(a.r[k]) : 0.0f;
  int nerr = 0;
  traceio::wsac1(scratch_file(response_spectrum_prefix, run.user).view(), a.x, run.nfft, 0.0f, run.df,
             nerr);
}

void report_automatic_band(const float T[4]) {
  freeform::say("automatic filter would have chosen:");
  freeform::say("clean filter between ", T[1], " and ", T[2], " Hz");
  freeform::say("tapered filter between ", T[0], " and ", T[3], " Hz");
}

void report_chosen_band(const int edges[4], float df) {
  freeform::say("clean filter between ", bin_frequency(edges[1], df));
  freeform::say("and ", bin_frequency(edges[2], df), " Hz");
  freeform::say("tapered filter between ", bin_frequency(edges[0], df));
  freeform::say("and ", bin_frequency(edges[3], df), " Hz");
}

// The data spectrum is differentiated once, then the velocity response applied.
void convolve_spectrum(const run_state& run, work_arrays& a) {
  for (int k = 1; k < run.nhalf; ++k) {
    a.spectrum[k] = a.spectrum[k] * cfloat(0.0f, omega(k, run.df));
    a.spectrum[k] = a.spectrum[k] * a.r[k];
  }
}

// An acceleration is the corrected velocity differentiated once more.
void differentiate_spectrum(const run_state& run, cfloat* spectrum) {
  for (int k = 0; k < run.nhalf; ++k) spectrum[k] = spectrum[k] * cfloat(0.0f, omega(k, run.df));
}

void deconvolve_spectrum(run_state& run, work_arrays& a, int option, int edges[4], float T[4]) {
  if (option == 2)
    chooseedges(run.user, run.df, run.nhalf, edges, T);
  else if (option == 3)
    readedges(run.df, run.nhalf, edges, T);
  if (information == 1) report_chosen_band(edges, run.df);
  deconv(run.nhalf, a.r, a.spectrum, edges);
  if (run.unit == unit_choice::acceleration) differentiate_spectrum(run, a.spectrum);
}

// The negative frequencies of a real trace: conjugates of the positive ones.
void complete_spectrum(const run_state& run, cfloat* spectrum) {
  for (int k = run.nhalf; k < run.nfft; ++k) spectrum[k] = std::conj(spectrum[run.nfft - k]);
}

void reread_input(const run_state& run, work_arrays& a) {
  int count = 0;
  float begin = 0, interval = 0;
  int nerr = 0;
  traceio::rsac1(run.input.view(), reinterpret_cast<float*>(a.dum), count, begin, interval,
             run.samples_read, nerr);
  if (nerr <= 0) return;
  // Without the input's header the output would carry a scratch file's.
  // The read reports the faults of a file it could open; a missing file is
  // reported here.
  if (nerr == traceio::err_no_such_file) traceio::report_error(nerr, run.input.trimmed());
  output_not_written(run);
}

float output_scale(const run_state& run) {
  if (!run.nano) return 1.0f;
  return run.correction == correction_choice::convolve ? 1e-9f : 1e9f;
}

const char* dependent_unit(const run_state& run) {
  if (!run.nano) return "IUNKN";
  switch (run.unit) {
    case unit_choice::velocity: return "IVEL";
    case unit_choice::acceleration: return "IACC";
    default: return "IDISP";
  }
}

void scale_and_set_unit(const run_state& run, float* x) {
  const float s = output_scale(run);
  if (run.nano)
    for (int k = 0; k < run.npts; ++k) x[k] = x[k] * s;
  int nerr = 0;
  if (run.nano && run.correction == correction_choice::convolve) {
    traceio::setihv("IDEP", "IUNKN", nerr);
    return;
  }
  traceio::setihv("IDEP", dependent_unit(run), nerr);
  if (nerr > 0) continue_or_give_up(nerr, "idep");
}

void set_band_marks(const float T[4]) {
  static constexpr const char* times[4] = {"T6", "T7", "T8", "T9"};
  static constexpr const char* labels[4] = {"KT6", "KT7", "KT8", "KT9"};
  static constexpr const char* names[4] = {"llf", "lf", "hf", "hhf"};
  int nerr = 0;
  for (int i = 0; i < 4; ++i) traceio::setfhv(times[i], T[i], nerr);
  for (int i = 0; i < 4; ++i) traceio::setkhv(labels[i], names[i], nerr);
}

// The dialogue writes the whole transform length; the command line cuts
// the result back to the samples of the input unless asked not to.
int samples_to_write(const run_state& run) {
  return settings().keep_transform_length ? run.npts : run.samples_read;
}

// E follows from what is written: B + (NPTS - 1) DELTA.
void set_trace_fields(const run_state& run) {
  int nerr = 0;
  const int npts = samples_to_write(run);
  traceio::setkhv("KCMPNM", run.channel.view(), nerr);
  traceio::setnhv("NPTS", npts, nerr);
  traceio::setfhv("B", run.begin, nerr);
  traceio::setfhv("DELTA", run.delta, nerr);
  traceio::setfhv("E", traceio::end_time(run.begin, npts, run.delta), nerr);
}

// The dialogue writes the user's file. With supplied answers the output
// goes into the trace's scratch directory, and the command line puts it in
// place durably once the run is over.
posixio::replace_mode output_mode() {
  return settings().answers_supplied ? posixio::replace_mode::scratch : posixio::replace_mode::fresh_file;
}

void write_output(const run_state& run, const float* x) {
  int nerr = 0;
  traceio::wsac0(run.output.view(), nullptr, x, nerr, output_mode());
  if (nerr > 0) output_not_written(run);
}

// Above the Nyquist bin the completed spectrum holds the conjugates of the
// positive frequencies, whose amplitudes are the same: they are taken over
// rather than computed again. One that is not a number is computed again,
// since its sign may differ.
void result_amplitudes(const run_state& run, const cfloat* spectrum, float* amplitudes) {
  for (int k = 0; k < run.nhalf; ++k) amplitudes[k] = specaid::modulus(spectrum[k]);
  for (int k = run.nhalf; k < run.nfft; ++k) {
    const float mirrored = amplitudes[run.nfft - k];
    amplitudes[k] = std::isnan(mirrored) ? specaid::modulus(spectrum[k]) : mirrored;
  }
}

// The input's samples as the second read left them.
std::span<const float> input_as_read(const run_state& run, const work_arrays& a) {
  return {reinterpret_cast<const float*>(a.dum), static_cast<std::size_t>(run.samples_read)};
}

void write_result_scratch(const run_state& run, work_arrays& a) {
  const float s = output_scale(run);
  result_amplitudes(run, a.spectrum, a.x);
  for (int k = 0; k < run.nfft; ++k) a.x[k] = a.x[k] * s;
  int nerr = 0;
  traceio::wsac1(scratch_file(result_spectrum_prefix, run.user).view(), a.x, run.nfft, 0.0f, run.df,
             nerr);
}

}  // namespace

void correct_and_write(run_state& run, work_arrays& a) {
  response_in_unit(run, a.r);
  write_response_scratch(run, a);

  int option = 0;
  int edges[4] = {0, 0, 0, 0};
  float T[4] = {0, 0, 0, 0};
  if (run.correction == correction_choice::deconvolve) {
    getedges(run.nhalf, a.r, option, edges);
    for (int i = 0; i < 4; ++i) T[i] = bin_frequency(edges[i], run.df);
    if (information == 1) report_automatic_band(T);
  }
  const float automatic[4] = {T[0], T[1], T[2], T[3]};

  a.spectrum[0] = cfloat(0.0f, 0.0f);
  if (run.correction == correction_choice::convolve)
    convolve_spectrum(run, a);
  else
    deconvolve_spectrum(run, a, option, edges, T);

  complete_spectrum(run, a.spectrum);
  const int direction = 1;
  specaid::fft(a.length, a.x, run.npts, run.delta, direction, a.spectrum, run.nfft, run.df, run.cmplt,
               a.dum);

  reread_input(run, a);
  scale_and_set_unit(run, a.x);
  if (run.correction == correction_choice::deconvolve) set_band_marks(T);
  set_trace_fields(run);
  write_output(run, a.x);
  if (run.correction == correction_choice::deconvolve && !settings().figure_path.empty())
    write_correction_figure(run, {input_as_read(run, a), {a.r, static_cast<std::size_t>(run.nhalf)}, automatic, T,
                                  {a.x, static_cast<std::size_t>(samples_to_write(run))}});
  write_result_scratch(run, a);
}

}  // namespace instcor
