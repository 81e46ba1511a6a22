#include "instcor/run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "freeform/input.h"
#include "freeform/output.h"
#include "instcor/continue_question.h"
#include "instcor/response_retrieval.h"
#include "instcor/run_settings.h"
#include "instcor/tables.h"
#include "posixio/exit_status.h"
#include "specaid/modulus.h"
#include "specaid/specaid.h"
#include "traceio/sac.h"

namespace instcor {

int information = 1;

namespace {

template <typename T>
T* uncleared(std::size_t count) {
  void* p = std::malloc(count * sizeof(T));
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<T*>(p);
}

}  // namespace

int transform_length(int samples) {
  int length = 1;
  while (length < samples && length < capacity) length *= 2;
  return length;
}

work_arrays::work_arrays(int n)
    : x_(uncleared<float>(static_cast<std::size_t>(n))),
      spectrum_(uncleared<cfloat>(static_cast<std::size_t>(n))),
      r_(uncleared<cfloat>(static_cast<std::size_t>(n / 2 + 1))),
      dum_(uncleared<cfloat>(static_cast<std::size_t>(n))),
      length(n),
      x(x_.get()),
      spectrum(spectrum_.get()),
      r(r_.get()),
      dum(dum_.get()) {}

scratch_name scratch_file(std::string_view prefix, const freeform::fixed_text<8>& user) {
  return scratch_name(settings().scratch_directory + std::string(prefix) + user.str());
}

freeform::fixed_text<8> user_from_environment() {
  const char* user = std::getenv("USER");
  return freeform::fixed_text<8>(user ? user : "");
}

namespace {

struct trace_header {
  int nzyear = 0;
  int nzjday = 0;
  freeform::fixed_text<8> kcmpnm;
  freeform::fixed_text<8> kstnm;
};

void ask_names(run_state& run) {
  freeform::say("instcor:");
  freeform::prompt("give info level min (0) or max (1): ");
  information = freeform::ask_int("info level");
  freeform::say(information);
  freeform::prompt("give filename of input seismogram (SAC-format): ");
  run.input = freeform::ask_text<70>("input file name");
  freeform::say(run.input);
  freeform::prompt("give filename of output seismogram (SAC-format): ");
  run.output = freeform::ask_text<24>("output file name");
  freeform::say(run.output);
}

// The number of samples the file's header announces; 0 when the header
// cannot be read, which the read of the trace then reports.
int samples_in_file(const run_state& run) {
  const traceio::outcome<traceio::header> h = traceio::read_header(run.input.trimmed());
  return h.ok() ? h->integer(traceio::field::NPTS) : 0;
}

void report_dropped_samples(const run_state& run, int in_file) {
  const std::string name(run.input.trimmed());
  if (settings().answers_supplied)
    not_corrected("holds " + std::to_string(in_file) + " samples, more than the " +
                  std::to_string(capacity) + " a correction takes");
  std::fprintf(stderr, "instcor: %s holds %d samples; the last %d, beyond %d, are dropped\n",
               name.c_str(), in_file, in_file - run.npts, capacity);
}

void read_trace(run_state& run, float* x, int maximum, int in_file) {
  int nerr = 0;
  traceio::rsac1(run.input.view(), x, run.npts, run.begin, run.delta, maximum, nerr);
  run.samples_read = run.npts;
  if (nerr == traceio::err_cut) report_dropped_samples(run, in_file);
  if (nerr <= 0) return;
  if (settings().answers_supplied)
    not_corrected("cannot be read as a trace (error " + std::to_string(nerr) + ")");
  specaid::skerr(nerr, run.input.view());
  // Going on was asked for, but there are no samples to go on with.
  posixio::end_run(posixio::exit_status::failure,
                   "instcor: cannot go on without the samples of " + std::string(run.input.trimmed()));
}

std::string number_text(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// The spectral grid is built from DELTA and the output's time axis from B:
// values that cannot be a sampling interval or a time would be carried
// through the whole correction into an output that looks valid.
void check_time_axis(const run_state& run) {
  const std::string refused = "instcor: " + std::string(run.input.trimmed()) + " cannot be corrected: ";
  if (!(std::isfinite(run.delta) && run.delta > 0.0f))
    posixio::end_run(posixio::exit_status::failure, refused + "DELTA is " + number_text(run.delta) +
                                                        ", not a positive finite sampling interval");
  if (!std::isfinite(run.begin))
    posixio::end_run(posixio::exit_status::failure,
                     refused + "B is " + number_text(run.begin) + ", not a finite begin time");
}

void get_int(std::string_view field, std::string_view name, int& value) {
  int nerr = 0;
  traceio::getnhv(field, value, nerr);
  if (nerr > 0) continue_or_give_up(nerr, name);
}

void get_real(std::string_view field, std::string_view name) {
  float value = 0;
  int nerr = 0;
  traceio::getfhv(field, value, nerr);
  if (nerr > 0) continue_or_give_up(nerr, name);
}

// Reads a text field and shows it with the part of it that the response
// lookup uses.
template <std::size_t N>
freeform::fixed_text<8> get_text(std::string_view field, std::string_view name) {
  std::string value;
  int nerr = 0;
  traceio::getkhv(field, value, nerr);
  const freeform::fixed_text<8> text(value);
  freeform::say(text, freeform::fixed_text<N>(text.view()));
  if (nerr > 0) continue_or_give_up(nerr, name);
  return text;
}

trace_header read_header() {
  trace_header h;
  get_int("NZYEAR", "nzyear", h.nzyear);
  get_int("NZJDAY", "nzjday", h.nzjday);
  h.kcmpnm = get_text<4>("KCMPNM", "kcmpnm");
  h.kstnm = get_text<5>("KSTNM", "kstnm");
  return h;
}

void remove_mean(float* x, int npts) {
  float sum = 0.0f;
  for (int k = 0; k < npts; ++k) sum += x[k];
  const float mean = sum / static_cast<float>(npts);
  for (int k = 0; k < npts; ++k) x[k] -= mean;
}

void transform_trace(run_state& run, work_arrays& a) {
  const int direction = -1;
  specaid::fft(a.length, a.x, run.npts, run.delta, direction, a.spectrum, run.nfft, run.df, run.cmplt,
               a.dum);
  for (int k = 0; k < run.nfft; ++k) a.x[k] = specaid::modulus(a.spectrum[k]);
  int nerr = 0;
  traceio::wsac1(scratch_file(trace_spectrum_prefix, run.user).view(), a.x, run.nfft, 0.0f, run.df,
             nerr);
  run.nhalf = run.nfft / 2 + 1;
  run.fmax = run.df * static_cast<float>(run.nhalf - 1);
}

void choose_correction(run_state& run) {
  freeform::say();
  for (;;) {
    freeform::prompt(information == 1 ? "Would you like to convolve (1) or deconvolve (2):"
                                      : "convolve (1) or deconvolve (2):");
    const int answer = freeform::ask_int("convolve or deconvolve");
    run.unit = unit_choice::none;
    if (answer == 1) {
      run.correction = correction_choice::convolve;
      return;
    }
    if (answer == 2) break;
    specaid::wrerr();
  }
  run.correction = correction_choice::deconvolve;
  for (;;) {
    if (information == 1) {
      freeform::say("would you like the output in nm/s (1),");
      freeform::prompt("or in nm (2): ");
    } else {
      freeform::prompt("output in nm/s (1), nm (2):");
    }
    // 3 and 4, not offered, keep the result in the units of the response.
    const unit_choice velocity = settings().acceleration ? unit_choice::acceleration : unit_choice::velocity;
    switch (freeform::ask_int("output unit")) {
      case 1: run.unit = velocity; return;
      case 2: run.unit = unit_choice::displacement; return;
      case 3: run.unit = velocity; run.nano = false; return;
      case 4: run.unit = unit_choice::displacement; run.nano = false; return;
      default: specaid::wrerr();
    }
  }
}

bool response_is_zero(const cfloat* r, int nhalf) {
  for (int k = 0; k < nhalf; ++k)
    if (r[k] != cfloat(0.0f, 0.0f)) return false;
  return true;
}

}  // namespace

int run() {
  run_state state;
  state.user = user_from_environment();
  information = 1;
  ask_names(state);

  const int in_file = samples_in_file(state);
  work_arrays a(transform_length(std::min(in_file, capacity)));
  read_trace(state, a.x, std::min(in_file, capacity), in_file);
  check_time_axis(state);
  const trace_header header = read_header();
  state.channel = header.kcmpnm;
  equiv(state.channel);
  remove_mean(a.x, state.npts);
  get_real("STLA", "stla");
  get_real("STLO", "stlo");
  get_real("STEL", "stel");

  transform_trace(state, a);

  response_request request;
  request.station = freeform::fixed_text<5>(header.kstnm.view());
  request.channel = freeform::fixed_text<4>(header.kcmpnm.view());
  request.year = header.nzyear;
  request.jday = header.nzjday;
  request.nhalf = state.nhalf;
  request.fmax = state.fmax;
  request.station_known = find_station(header.kstnm) != 0;
  retrieve_response(request, a.r);
  if (settings().answers_supplied && response_is_zero(a.r, state.nhalf))
    not_corrected("the response is zero at every frequency");

  choose_correction(state);
  correct_and_write(state, a);
  return 0;
}

}  // namespace instcor
