#include "instcor/correct.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <new>
#include <span>
#include <string>

#include "freeform/output.h"
#include "instcor/band_edges.h"
#include "instcor/output_unit.h"
#include "instcor/response_source.h"
#include "instcor/run_figure.h"
#include "instcor/tables.h"
#include "instcor/transcript.h"
#include "instcor/work_arrays.h"
#include "traceio/sac.h"

namespace instcor {

namespace {

// Deliberately inexact (2 pi is 6.28318531): every corrected trace depends on this value.
constexpr float two_pi = 6.2831859f;

constexpr std::string_view trace_spectrum = "specd.";
constexpr std::string_view response_spectrum = "specr.";
constexpr std::string_view result_spectrum = "spec.";

// Angular frequency at array index i, the bin of frequency i df.
float omega(int i, float df) { return two_pi * (static_cast<float>(i) * df); }

// Frequency of a band edge, a bin counted from 1.
float bin_frequency(int edge, float df) { return df * static_cast<float>(edge - 1); }

posixio::failure failed(std::string line) { return {std::move(line), posixio::exit_status::failure, {}}; }

std::string number_text(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// A header text field without its trailing blanks.
std::string field_text(const traceio::header& h, traceio::field f) {
  return std::string(freeform::without_trailing_blanks(h.text(f)));
}

// Everything one correction holds while it runs.
class correction {
 public:
  // taken: the trace's samples when the caller hands them over, else empty.
  correction(const correction_request& request, std::vector<float> taken)
      : request_(request),
        taken_(std::move(taken)),
        header_(request.trace.header),
        npts_(static_cast<int>(taken_.empty() ? request.trace.samples.size() : taken_.size())),
        samples_read_(npts_),
        begin_(header_.real(traceio::field::B)),
        delta_(header_.real(traceio::field::DELTA)),
        direction_(request.direction),
        unit_(request.unit),
        a_(transform_length(npts_)) {}

  correction_outcome run();

 private:
  template <typename... Items>
  void say(const Items&... items) {
    if (request_.log != nullptr) request_.log->say(items...);
  }
  void show(std::string_view text) {
    if (request_.log != nullptr) request_.log->out(text);
  }
  void show_error(const std::string& lines) {
    if (request_.log != nullptr) request_.log->err(lines);
  }
  bool full() const { return request_.level == verbosity::full; }
  bool nano() const { return direction_ == correction_direction::convolve || in_nanometres(unit_); }

  std::string scratch_path(std::string_view prefix) const {
    return request_.scratch_directory + std::string(prefix) +
           std::string(freeform::without_trailing_blanks(request_.user));
  }

  // A scratch spectrum that cannot be written is reported and the run goes on.
  void write_scratch(std::string_view prefix, const float* amplitudes, int count, float interval) {
    const std::string path = scratch_path(prefix);
    const int nerr = traceio::write_trace(path, traceio::fresh_trace_header(count, 0.0f, interval),
                                          {amplitudes, static_cast<std::size_t>(count)}, {},
                                          posixio::replace_mode::scratch);
    if (nerr != 0) show_error(traceio::error_line(nerr, path));
  }

  float* take_trace();
  float* output_array();
  posixio::status transform_trace();
  posixio::status retrieve_response();
  void response_in_unit();
  void write_response_scratch();
  void deconvolve(const float automatic[4]);
  void convolve_spectrum();
  void differentiate_spectrum();
  void complete_spectrum();
  void make_output();
  posixio::status write_output();
  posixio::status draw_figure(const float automatic[4]);
  void keep_result_amplitudes();
  void write_result_scratch();
  bool spectra_written() const { return request_.write_amplitude_spectra; }
  response_query query() const;

  const correction_request& request_;
  std::vector<float> taken_;
  traceio::header header_;
  int npts_;
  int samples_read_;
  float begin_;
  float delta_;
  correction_direction direction_;
  output_unit unit_;
  work_arrays a_;
  std::vector<float> result_amplitudes_;
  int nfft_ = 0;
  float df_ = 0;
  int nhalf_ = 0;
  float fmax_ = 0;
  int cmplt_ = 1;
  int option_ = 0;
  int edges_[4] = {0, 0, 0, 0};
  float T_[4] = {0, 0, 0, 0};
  std::vector<std::string> warnings_;
  int written_ = 0;
};

// The trace is read into the spectrum's own storage, which the forward
// transform reads before it writes the spectrum there; samples handed over
// are released at once.
float* correction::take_trace() {
  float* x = a_.spectrum_storage();
  const std::vector<float>& samples = taken_.empty() ? request_.trace.samples : taken_;
  std::copy(samples.begin(), samples.end(), x);
  taken_ = std::vector<float>();
  return x;
}

// Made when first needed, after the forward transform.
float* correction::output_array() {
  a_.x.resize(static_cast<std::size_t>(a_.length));
  return a_.x.data();
}

posixio::status correction::transform_trace() {
  float* x = take_trace();
  float sum = 0.0f;
  for (int k = 0; k < npts_; ++k) sum += x[k];
  const float mean = sum / static_cast<float>(npts_);
  for (int k = 0; k < npts_; ++k) x[k] -= mean;

  const int direction = -1;
  a_.work = complex_array(a_.length);
  if (auto done = specaid::fft(a_.length, x, npts_, delta_, direction, a_.spectrum.data(), nfft_, df_, cmplt_,
                               a_.work.data());
      !done.ok())
    return done;
  a_.work.reset();
  if (spectra_written()) {
    float* amplitudes = output_array();
    for (int k = 0; k < nfft_; ++k) amplitudes[k] = std::abs(a_.spectrum.data()[k]);
    write_scratch(trace_spectrum, amplitudes, nfft_, df_);
  }
  nhalf_ = nfft_ / 2 + 1;
  fmax_ = df_ * static_cast<float>(nhalf_ - 1);
  return posixio::done{};
}

response_query correction::query() const {
  using traceio::field;
  response_query q;
  q.channel = {field_text(header_, field::KNETWK), field_text(header_, field::KSTNM),
               field_text(header_, field::KHOLE), field_text(header_, field::KCMPNM)};
  q.time = {header_.integer(field::NZYEAR), header_.integer(field::NZJDAY), header_.integer(field::NZHOUR),
            header_.integer(field::NZMIN),  header_.integer(field::NZSEC),  header_.integer(field::NZMSEC),
            begin_};
  q.bins = nhalf_;
  q.fmax = fmax_;
  q.response_file = request_.response_file;
  q.log = request_.log;
  return q;
}

posixio::status correction::retrieve_response() {
  if (request_.response == nullptr) return failed("instcor: no source of the instrument response");
  posixio::result<response_values> got = request_.response->response_at(query());
  if (!got.ok()) return got.error();
  if (got->r.size() != static_cast<std::size_t>(nhalf_))
    return failed("instcor: the response came at " + std::to_string(got->r.size()) + " bins, not " +
                  std::to_string(nhalf_));
  a_.r = std::move(got->r);
  for (std::string& w : got->warnings) warnings_.push_back(std::move(w));
  return posixio::done{};
}

// A displacement response is the velocity response times i omega.
void correction::response_in_unit() {
  if (direction_ != correction_direction::deconvolve || motion_of(unit_) != ground_motion::displacement) return;
  for (int k = 0; k < nhalf_; ++k) a_.r[k] = a_.r[k] * cfloat(0.0f, omega(k, df_));
}

void correction::write_response_scratch() {
  if (!spectra_written()) return;
  float* x = output_array();
  for (int k = 0; k < nfft_; ++k) x[k] = k < nhalf_ ? std::abs(a_.r[k]) : 0.0f;
  write_scratch(response_spectrum, x, nfft_, df_);
}

// The data spectrum is differentiated once, then the velocity response applied.
void correction::convolve_spectrum() {
  cfloat* spectrum = a_.spectrum.data();
  for (int k = 1; k < nhalf_; ++k) {
    spectrum[k] = spectrum[k] * cfloat(0.0f, omega(k, df_));
    spectrum[k] = spectrum[k] * a_.r[k];
  }
}

// An acceleration is the corrected velocity differentiated once more.
void correction::differentiate_spectrum() {
  cfloat* spectrum = a_.spectrum.data();
  for (int k = 0; k < nhalf_; ++k) spectrum[k] = spectrum[k] * cfloat(0.0f, omega(k, df_));
}

void correction::deconvolve(const float automatic[4]) {
  if (request_.questions != nullptr) {
    for (int i = 0; i < 4; ++i) T_[i] = automatic[i];
    const std::array<float, 4> chosen = request_.questions->choose_band(option_, df_, nhalf_, edges_);
    if (option_ == 2 || option_ == 3)
      for (int i = 0; i < 4; ++i) T_[i] = chosen[static_cast<std::size_t>(i)];
  } else if (request_.band) {
    for (int i = 0; i < 4; ++i) T_[i] = (*request_.band)[static_cast<std::size_t>(i)];
    show(typed_band_remarks(T_));
    edges_from_frequencies(df_, nhalf_, T_, edges_);
  }
  if (full()) {
    say("clean filter between ", bin_frequency(edges_[1], df_));
    say("and ", bin_frequency(edges_[2], df_), " Hz");
    say("tapered filter between ", bin_frequency(edges_[0], df_));
    say("and ", bin_frequency(edges_[3], df_), " Hz");
  }
  const int undivided = deconvolve_band(nhalf_, a_.r.data(), a_.spectrum.data(), edges_);
  for (int i = 0; i < undivided; ++i) show(unreliable_edges_warning());
  if (motion_of(unit_) == ground_motion::acceleration) differentiate_spectrum();
}

// The negative frequencies of a real trace: conjugates of the positive ones.
void correction::complete_spectrum() {
  cfloat* spectrum = a_.spectrum.data();
  for (int k = nhalf_; k < nfft_; ++k) spectrum[k] = std::conj(spectrum[nfft_ - k]);
}

const char* dependent_unit(output_unit unit, bool nano) {
  if (!nano) return "IUNKN";
  switch (motion_of(unit)) {
    case ground_motion::velocity: return "IVEL";
    case ground_motion::acceleration: return "IACC";
    default: return "IDISP";
  }
}

// The output header: the input's, with the unit, the band marks and the
// time axis of what is written (E = B + (NPTS - 1) DELTA).
void correction::make_output() {
  using traceio::field;
  const bool convolving = direction_ == correction_direction::convolve;
  const float s = !nano() ? 1.0f : convolving ? 1e-9f : 1e9f;
  if (nano())
    for (int k = 0; k < npts_; ++k) a_.x[k] = a_.x[k] * s;
  header_.set_enum(field::IDEP, nano() && convolving ? "IUNKN" : dependent_unit(unit_, nano()));
  if (!convolving) {
    static constexpr field times[4] = {field::T6, field::T7, field::T8, field::T9};
    static constexpr field labels[4] = {field::KT6, field::KT7, field::KT8, field::KT9};
    static constexpr const char* names[4] = {"llf", "lf", "hf", "hhf"};
    for (int i = 0; i < 4; ++i) header_.set_real(times[i], T_[i]);
    for (int i = 0; i < 4; ++i) header_.set_text(labels[i], names[i]);
  }
  written_ = request_.length == output_length::padded ? npts_ : samples_read_;
  freeform::fixed_text<8> channel(header_.text(field::KCMPNM));
  equiv(channel);
  header_.set_text(field::KCMPNM, channel.view());
  header_.set_integer(field::NPTS, written_);
  header_.set_real(field::B, begin_);
  header_.set_real(field::DELTA, delta_);
  header_.set_real(field::E, traceio::end_time(begin_, written_, delta_));
}

posixio::status correction::write_output() {
  if (request_.output_path.empty()) return posixio::done{};
  const int nerr = traceio::write_trace(request_.output_path, header_, {a_.x.data(), static_cast<std::size_t>(written_)},
                                        {}, posixio::replace_mode::fresh_file);
  if (nerr == 0) return posixio::done{};
  show_error(traceio::error_line(nerr, request_.output_path));
  return failed("instcor: output file " + request_.output_path + " not written");
}

posixio::status correction::draw_figure(const float automatic[4]) {
  if (direction_ != correction_direction::deconvolve || request_.figure_path.empty()) return posixio::done{};
  const correction_view view{&header_,
                             begin_,
                             delta_,
                             unit_,
                             request_.trace.samples,
                             {a_.r.data(), static_cast<std::size_t>(nhalf_)},
                             df_,
                             automatic,
                             T_,
                             {a_.x.data(), static_cast<std::size_t>(written_)}};
  if (write_correction_figure(request_.figure_path, view)) return posixio::done{};
  return failed("instcor: cannot write the figure " + request_.figure_name);
}

// Taken before the inverse transform, which works in the spectrum. Above
// the Nyquist bin the completed spectrum holds the conjugates of the
// positive frequencies, whose amplitudes are the same: they are taken over
// rather than computed again. One that is not a number is computed again,
// since its sign may differ.
void correction::keep_result_amplitudes() {
  if (!spectra_written()) return;
  const float s = !nano() ? 1.0f : direction_ == correction_direction::convolve ? 1e-9f : 1e9f;
  const cfloat* spectrum = a_.spectrum.data();
  result_amplitudes_.resize(static_cast<std::size_t>(nfft_));
  float* a = result_amplitudes_.data();
  for (int k = 0; k < nhalf_; ++k) a[k] = std::abs(spectrum[k]);
  for (int k = nhalf_; k < nfft_; ++k) {
    const float mirrored = a[nfft_ - k];
    a[k] = std::isnan(mirrored) ? std::abs(spectrum[k]) : mirrored;
  }
  for (int k = 0; k < nfft_; ++k) a[k] = a[k] * s;
}

void correction::write_result_scratch() {
  if (!spectra_written()) return;
  write_scratch(result_spectrum, result_amplitudes_.data(), nfft_, df_);
}

correction_outcome correction::run() {
  if (auto ok = check_time_axis(request_.trace_name, begin_, delta_); !ok.ok()) return ok.error();
  if (auto ok = transform_trace(); !ok.ok()) return ok.error();
  if (auto ok = retrieve_response(); !ok.ok()) return ok.error();
  if (request_.questions != nullptr) request_.questions->choose_correction(direction_, unit_);
  response_in_unit();
  write_response_scratch();

  float automatic[4] = {0, 0, 0, 0};
  if (direction_ == correction_direction::deconvolve) {
    option_ = request_.questions != nullptr ? request_.questions->band_option()
                                            : request_.band ? 3 : automatic_band_option;
    const int suspect = automatic_edges(nhalf_, a_.r.data(), edges_);
    for (int i = 0; i < suspect; ++i) show(unreliable_edges_warning());
    // A band used as it stands deserves a word outside the transcript.
    if (suspect > 0 && option_ == automatic_band_option)
      warnings_.push_back("the automatic band is not reliable: the response is not well-behaved");
    for (int i = 0; i < 4; ++i) T_[i] = bin_frequency(edges_[i], df_);
    if (full()) {
      say("automatic filter would have chosen:");
      say("clean filter between ", T_[1], " and ", T_[2], " Hz");
      say("tapered filter between ", T_[0], " and ", T_[3], " Hz");
    }
    for (int i = 0; i < 4; ++i) automatic[i] = T_[i];
  }

  a_.spectrum.data()[0] = cfloat(0.0f, 0.0f);
  if (direction_ == correction_direction::convolve)
    convolve_spectrum();
  else
    deconvolve(automatic);

  // The figure is the only reader of the response from here on.
  if (request_.figure_path.empty()) a_.r = std::vector<cfloat>();

  complete_spectrum();
  keep_result_amplitudes();
  const int direction = 1;
  if (auto done = specaid::fft(a_.length, output_array(), npts_, delta_, direction, a_.spectrum.data(), nfft_, df_,
                               cmplt_, a_.spectrum.data());
      !done.ok())
    return done.error();

  if (request_.questions != nullptr)
    if (auto ok = request_.questions->before_output(); !ok.ok()) return ok.error();
  make_output();
  if (auto ok = write_output(); !ok.ok()) return ok.error();
  if (auto ok = draw_figure(automatic); !ok.ok()) return ok.error();

  correction_result result;
  result.output.header = header_;
  a_.x.resize(static_cast<std::size_t>(written_));
  result.output.samples = std::move(a_.x);
  for (float v : result.output.samples) result.peak = std::max(result.peak, std::abs(v));
  if (direction_ == correction_direction::deconvolve)
    for (int i = 0; i < 4; ++i) result.band[static_cast<std::size_t>(i)] = T_[i];
  result.warnings = std::move(warnings_);
  write_result_scratch();
  return result;
}

}  // namespace

// Values that cannot be a sampling interval or a time would be carried
// through the whole correction into an output that looks valid.
posixio::status check_time_axis(const std::string& trace_name, float begin, float delta) {
  const std::string refused = "instcor: " + trace_name + " cannot be corrected: ";
  if (!(std::isfinite(delta) && delta > 0.0f))
    return failed(refused + "DELTA is " + number_text(delta) + ", not a positive finite sampling interval");
  if (!std::isfinite(begin)) return failed(refused + "B is " + number_text(begin) + ", not a finite begin time");
  return posixio::done{};
}

std::string not_enough_memory(long long samples) {
  const long long mib = (working_set_bytes(samples) + (1 << 20) - 1) >> 20;
  return "not enough memory for " + std::to_string(samples) + " samples (needs " + std::to_string(mib) + " MiB)";
}

long long working_set_bytes(long long samples) {
  const long long n = transform_length(static_cast<int>(std::min<long long>(samples, capacity)));
  const long long arrays = 4 * n + 3 * 8 * n + 8 * (n / 2 + 1);
  // The input as read, the response as the source hands it over, the output.
  return arrays + 4 * samples + 8 * (n / 2 + 1) + 4 * n;
}

namespace {

correction_outcome correct_samples(const correction_request& request, std::vector<float> taken) {
  const long long samples = static_cast<long long>(taken.empty() ? request.trace.samples.size() : taken.size());
  if (samples > capacity)
    return failed("instcor: " + request.trace_name + " holds " + std::to_string(samples) + " samples, more than the " +
                  std::to_string(capacity) + " a correction takes");
  try {
    return correction(request, std::move(taken)).run();
  } catch (const std::bad_alloc&) {
    return failed("instcor: " + not_enough_memory(samples));
  }
}

}  // namespace

correction_outcome correct(const correction_request& request) { return correct_samples(request, {}); }

// The figure shows the input as read, so its samples stay with the request.
correction_outcome correct(correction_request&& request) {
  if (!request.figure_path.empty()) return correct_samples(request, {});
  std::vector<float> taken = std::move(request.trace.samples);
  request.trace.samples.clear();
  return correct_samples(request, std::move(taken));
}

}  // namespace instcor
