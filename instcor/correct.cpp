#include "instcor/correct.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <new>
#include <span>
#include <string>

#include "figures/correction_figure.h"
#include "figures/response_phase.h"
#include "freeform/output.h"
#include "instcor/band_edges.h"
#include "instcor/output_unit.h"
#include "instcor/response_source.h"
#include "instcor/figure_labels.h"
#include "instcor/scratch_guard.h"
#include "instcor/tables.h"
#include "instcor/trace_preparation.h"
#include "instcor/transcript.h"
#include "instcor/water_level.h"
#include "instcor/work_arrays.h"
#include "specaid/modulus.h"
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
  // The factor from the response's metres to the output's unit.
  float output_scale() const {
    return !nano() ? 1.0f : direction_ == correction_direction::convolve ? 1e-9f : 1e9f;
  }
  // What the figure needs is taken on the way only when a figure is asked for.
  bool figure_asked() const { return !request_.figure_path.empty(); }
  bool drawing() const { return figure_asked() && direction_ == correction_direction::deconvolve; }

  std::string scratch_path(std::string_view prefix) const {
    return request_.scratch_directory + std::string(prefix) +
           std::string(freeform::without_trailing_blanks(request_.user));
  }

  // A scratch spectrum that cannot be written is reported and the run goes
  // on, except in a directory open to other users (see scratch_guard.h).
  posixio::status write_scratch(std::string_view prefix, const float* amplitudes, int count, float interval) {
    const std::string path = scratch_path(prefix);
    if (request_.shared_scratch)
      if (auto cleared = clear_scratch_name(path); !cleared.ok()) return cleared;
    const int nerr = traceio::write_trace(path, traceio::fresh_trace_header(count, 0.0f, interval),
                                          {amplitudes, static_cast<std::size_t>(count)}, {},
                                          posixio::replace_mode::scratch);
    if (nerr != 0) show_error(traceio::error_line(nerr, path));
    if (!request_.shared_scratch) return posixio::done{};
    return check_scratch_written(path, nerr == 0);
  }

  posixio::status check_not_ground_motion() const;
  float* take_trace();
  float* amplitude_array();
  posixio::status transform_trace();
  posixio::status retrieve_response();
  void find_passband();
  void response_in_unit();
  posixio::status write_response_scratch();
  posixio::status requested_band();
  posixio::status cut_at_nyquist();
  void deconvolve(const float automatic[4]);
  void convolve_spectrum();
  void differentiate_spectrum();
  void complete_spectrum();
  void make_output();
  posixio::status check_output() const;
  posixio::status write_output();
  std::string refusal() const { return "instcor: " + request_.trace_name + " cannot be corrected: "; }
  void keep_response();
  void keep_corrected_spectrum();
  posixio::status draw_figure(const float automatic[4]);
  void keep_result_amplitudes();
  posixio::status write_result_scratch();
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
  int passband_[4] = {0, 0, 0, 0};
  int passband_suspect_ = 0;
  std::optional<float> water_level_;
  std::vector<std::string> warnings_;
  int written_ = 0;
  figures::correction_figure_data figure_;
};

posixio::status correction::check_not_ground_motion() const {
  if (!request_.refuse_ground_motion || direction_ != correction_direction::deconvolve) return posixio::done{};
  const std::optional<std::string_view> idep = header_.enum_name(traceio::field::IDEP);
  if (idep && (*idep == "IDISP" || *idep == "IVEL" || *idep == "IACC"))
    return failed("instcor: already ground motion (IDEP " + std::string(*idep) + ")");
  return posixio::done{};
}

// The trace is read into the spectrum's own storage, which the forward
// transform turns into the spectrum in place; samples handed over are
// released at once.
float* correction::take_trace() {
  float* x = a_.samples();
  const std::vector<float>& samples = taken_.empty() ? request_.trace.samples : taken_;
  std::copy(samples.begin(), samples.end(), x);
  taken_ = std::vector<float>();
  return x;
}

// Made when first needed, after the forward transform.
float* correction::amplitude_array() {
  a_.amplitudes.resize(static_cast<std::size_t>(a_.length));
  return a_.amplitudes.data();
}

posixio::status correction::transform_trace() {
  float* x = take_trace();
  remove_trend(x, npts_, request_.detrend);
  if (request_.taper_fraction > 0.0f) taper_ends(x, npts_, request_.taper_fraction);

  const int direction = -1;
  if (auto done = specaid::fft(a_.length, x, npts_, delta_, direction, a_.spectrum(), nfft_, df_, cmplt_,
                               a_.spectrum());
      !done.ok())
    return done;
  nhalf_ = nfft_ / 2 + 1;
  fmax_ = df_ * static_cast<float>(nhalf_ - 1);
  if (!spectra_written() && !figure_asked()) return posixio::done{};
  float* amplitudes = amplitude_array();
  for (int k = 0; k < nfft_; ++k) amplitudes[k] = specaid::modulus(a_.spectrum()[k]);
  if (figure_asked()) figure_.raw_spectrum.assign(amplitudes, amplitudes + nhalf_);
  if (!spectra_written()) return posixio::done{};
  return write_scratch(trace_spectrum, amplitudes, nfft_, df_);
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
  const std::span<cfloat> r(a_.response(), static_cast<std::size_t>(a_.response_room()));
  posixio::result<response_written> got = request_.response->response_into(query(), r);
  if (!got.ok()) return got.error();
  if (got->bins != static_cast<std::size_t>(nhalf_))
    return failed("instcor: the response came at " + std::to_string(got->bins) + " bins, not " +
                  std::to_string(nhalf_));
  for (int k = 0; k < nhalf_; ++k) {
    const specaid::cfloat value = r[static_cast<std::size_t>(k)];
    if (!std::isfinite(value.real()) || !std::isfinite(value.imag()))
      return failed(refusal() + "the response is not finite at " + number_text(static_cast<float>(k) * fmax_ /
                                                                               static_cast<float>(nhalf_ - 1)) +
                    " Hz");
  }
  for (std::string& w : got->warnings) warnings_.push_back(std::move(w));
  return posixio::done{};
}

// The band a request without one gets: the instrument's passband, found on
// the velocity response whatever the unit. On the displacement response
// (the velocity response times omega) the search would find a band rising
// towards the Nyquist frequency and cut off the long periods.
void correction::find_passband() {
  if (direction_ != correction_direction::deconvolve || request_.questions != nullptr) return;
  // A typed band needs the passband only for the figure, which outlines it.
  if (request_.band && !drawing()) return;
  passband_suspect_ = automatic_edges(nhalf_, a_.response(), passband_);
}

// A displacement response is the velocity response times i omega.
void correction::response_in_unit() {
  if (direction_ != correction_direction::deconvolve || motion_of(unit_) != ground_motion::displacement) return;
  for (int k = 0; k < nhalf_; ++k) a_.response()[k] = a_.response()[k] * cfloat(0.0f, omega(k, df_));
}

posixio::status correction::write_response_scratch() {
  if (!spectra_written()) return posixio::done{};
  float* x = amplitude_array();
  for (int k = 0; k < nfft_; ++k) x[k] = k < nhalf_ ? specaid::modulus(a_.response()[k]) : 0.0f;
  const posixio::status written = write_scratch(response_spectrum, x, nfft_, df_);
  a_.amplitudes = std::vector<float>();
  return written;
}

// The data spectrum is differentiated once, then the velocity response applied.
void correction::convolve_spectrum() {
  cfloat* spectrum = a_.spectrum();
  for (int k = 1; k < nhalf_; ++k) {
    spectrum[k] = spectrum[k] * cfloat(0.0f, omega(k, df_));
    spectrum[k] = spectrum[k] * a_.response()[k];
  }
}

// An acceleration is the corrected velocity differentiated once more.
void correction::differentiate_spectrum() {
  cfloat* spectrum = a_.spectrum();
  for (int k = 0; k < nhalf_; ++k) spectrum[k] = spectrum[k] * cfloat(0.0f, omega(k, df_));
}

// Edges above the Nyquist frequency are stored as the frequency they were
// cut to; the bins are those of the edges as given, which the conversion
// limits to the Nyquist bin anyway.
posixio::status correction::cut_at_nyquist() {
  const float nyquist = 0.5f / delta_;
  if (!(T_[3] > nyquist)) return posixio::done{};
  if (!(T_[1] < nyquist))
    return failed("instcor: the band's F1 " + freeform::format_real(T_[1]) +
                  " Hz is not below the Nyquist frequency " + freeform::format_real(nyquist) + " Hz");
  for (float& edge : T_) edge = std::min(edge, nyquist);
  warnings_.push_back("band edges above the Nyquist frequency cut to it: " + freeform::format_real(T_[0]) + " " +
                      freeform::format_real(T_[1]) + " " + freeform::format_real(T_[2]) + " " +
                      freeform::format_real(T_[3]) + " Hz");
  return posixio::done{};
}

// The band of a request without questions: the one it names, or the passband.
posixio::status correction::requested_band() {
  if (request_.band) {
    for (int i = 0; i < 4; ++i) T_[i] = (*request_.band)[static_cast<std::size_t>(i)];
    edges_from_frequencies(df_, nhalf_, T_, edges_);
    if (auto ok = cut_at_nyquist(); !ok.ok()) return ok;
    show(typed_band_remarks(T_));
    for (std::string& w : typed_band_warnings(T_)) warnings_.push_back(std::move(w));
    return posixio::done{};
  }
  for (int i = 0; i < 4; ++i) {
    edges_[i] = passband_[i];
    T_[i] = bin_frequency(edges_[i], df_);
  }
  // A band used as it stands deserves a word outside the transcript.
  if (passband_suspect_ > 0)
    warnings_.push_back("the automatic band is not reliable: the response is not well-behaved");
  return posixio::done{};
}

void correction::deconvolve(const float automatic[4]) {
  if (request_.questions != nullptr) {
    for (int i = 0; i < 4; ++i) T_[i] = automatic[i];
    const std::array<float, 4> chosen = request_.questions->choose_band(option_, df_, nhalf_, edges_);
    if (option_ == 2 || option_ == 3)
      for (int i = 0; i < 4; ++i) T_[i] = chosen[static_cast<std::size_t>(i)];
  }
  if (full()) {
    say("clean filter between ", bin_frequency(edges_[1], df_));
    say("and ", bin_frequency(edges_[2], df_), " Hz");
    say("tapered filter between ", bin_frequency(edges_[0], df_));
    say("and ", bin_frequency(edges_[3], df_), " Hz");
  }
  if (request_.water_level_db) {
    const water_level level = apply_water_level(a_.response(), nhalf_, edges_, *request_.water_level_db);
    water_level_ = level.amplitude;
    if (full())
      say("water level ", *request_.water_level_db, " dB: response raised at ", level.raised, " frequencies");
  }
  keep_response();
  const int undivided = deconvolve_band(nhalf_, a_.response(), a_.spectrum(), edges_);
  for (int i = 0; i < undivided; ++i) show(unreliable_edges_warning());
  if (undivided > 0)
    warnings_.push_back(unreliable_edges_words() + " (no response at " + std::to_string(undivided) +
                        " of the band's frequencies)");
  if (motion_of(unit_) == ground_motion::acceleration) differentiate_spectrum();
}

// The negative frequencies of a real trace: conjugates of the positive ones.
void correction::complete_spectrum() {
  cfloat* spectrum = a_.spectrum();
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

struct sample_summary {
  float low, high;
  double sum;
};

// Out of line: inlined into the correction, its running values were kept
// in memory, each sample waiting on the store of the one before.
[[gnu::noinline]] sample_summary summary_of(std::span<const float> x) {
  sample_summary s{x[0], x[0], 0.0};
  for (float v : x) {
    s.low = std::min(s.low, v);
    s.high = std::max(s.high, v);
    s.sum += v;
  }
  return s;
}

// DEPMIN, DEPMAX and DEPMEN of the samples written, not of the input's.
void describe_samples(traceio::header& h, std::span<const float> x) {
  if (x.empty()) return;
  const sample_summary s = summary_of(x);
  h.set_real(traceio::field::DEPMIN, s.low);
  h.set_real(traceio::field::DEPMAX, s.high);
  h.set_real(traceio::field::DEPMEN, static_cast<float>(s.sum / static_cast<double>(x.size())));
}

// The same out of line for the largest magnitude.
[[gnu::noinline]] float peak_of(std::span<const float> x, float peak) {
  for (float v : x) peak = std::max(peak, std::abs(v));
  return peak;
}

// The output header: the input's, with the unit, the band marks and the
// time axis of what is written (E = B + (NPTS - 1) DELTA).
void correction::make_output() {
  using traceio::field;
  const bool convolving = direction_ == correction_direction::convolve;
  const float s = output_scale();
  if (nano())
    for (int k = 0; k < npts_; ++k) a_.samples()[k] = a_.samples()[k] * s;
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
  describe_samples(header_, {a_.samples(), static_cast<std::size_t>(written_)});
}

// A sample that is not a number or infinite would go out as a corrected
// trace; the scale of nanometres alone may overflow one.
posixio::status correction::check_output() const {
  for (int k = 0; k < written_; ++k)
    if (!std::isfinite(a_.samples()[k]))
      return failed(refusal() + "the corrected sample " + std::to_string(k + 1) + " is not finite (" +
                    (std::isnan(a_.samples()[k]) ? "nan" : "inf") + ")");
  return posixio::done{};
}

posixio::status correction::write_output() {
  if (request_.output_path.empty()) return posixio::done{};
  const int nerr = traceio::write_trace(request_.output_path, header_, {a_.samples(), static_cast<std::size_t>(written_)},
                                        {}, posixio::replace_mode::fresh_file);
  if (nerr == 0) return posixio::done{};
  show_error(traceio::error_line(nerr, request_.output_path));
  return failed("instcor: output file " + request_.output_path + " not written");
}

// The response as the spectrum is divided by it: in the unit of the
// output, raised to the water level where it was.
void correction::keep_response() {
  if (!drawing()) return;
  figure_.response_amplitude.resize(static_cast<std::size_t>(nhalf_));
  for (int k = 0; k < nhalf_; ++k) figure_.response_amplitude[static_cast<std::size_t>(k)] = specaid::modulus(a_.response()[k]);
  figure_.response_phase = figures::unwrapped_phase_degrees({a_.response(), static_cast<std::size_t>(nhalf_)});
}

// The spectrum the inverse transform is about to turn into the output, in
// the output's unit per hertz.
void correction::keep_corrected_spectrum() {
  if (!drawing()) return;
  const float s = output_scale();
  figure_.corrected_spectrum.resize(static_cast<std::size_t>(nhalf_));
  for (int k = 0; k < nhalf_; ++k)
    figure_.corrected_spectrum[static_cast<std::size_t>(k)] = specaid::modulus(a_.spectrum()[k]) * s;
}

posixio::status correction::draw_figure(const float automatic[4]) {
  if (!drawing()) return posixio::done{};
  label_figure(figure_, request_.trace.header, unit_);
  figure_.raw = request_.trace.samples;
  figure_.corrected.assign(a_.samples(), a_.samples() + written_);
  figure_.df = df_;
  // On the command line the automatic band is the passband, the band a
  // run without one would have used; the dialogue shows its own search.
  std::array<float, 4> found{};
  for (int i = 0; i < 4; ++i) {
    figure_.band[static_cast<std::size_t>(i)] = T_[i];
    found[static_cast<std::size_t>(i)] =
        request_.questions != nullptr ? automatic[i] : bin_frequency(passband_[i], df_);
  }
  figure_.automatic_band = found;
  figure_.water_level = water_level_;
  const bool written = figures::write_correction_figure(figure_, request_.figure_path);
  figure_ = {};
  if (written) return posixio::done{};
  return failed("instcor: cannot write the figure " + request_.figure_name);
}

// Taken before the inverse transform, which works in the spectrum. Above
// the Nyquist bin the completed spectrum holds the conjugates of the
// positive frequencies, whose amplitudes are the same: they are taken over
// rather than computed again. One that is not a number is computed again,
// since its sign may differ.
void correction::keep_result_amplitudes() {
  if (!spectra_written()) return;
  const float s = output_scale();
  const cfloat* spectrum = a_.spectrum();
  result_amplitudes_.resize(static_cast<std::size_t>(nfft_));
  float* a = result_amplitudes_.data();
  for (int k = 0; k < nhalf_; ++k) a[k] = specaid::modulus(spectrum[k]);
  for (int k = nhalf_; k < nfft_; ++k) {
    const float mirrored = a[nfft_ - k];
    a[k] = std::isnan(mirrored) ? specaid::modulus(spectrum[k]) : mirrored;
  }
  for (int k = 0; k < nfft_; ++k) a[k] = a[k] * s;
}

posixio::status correction::write_result_scratch() {
  if (!spectra_written()) return posixio::done{};
  return write_scratch(result_spectrum, result_amplitudes_.data(), nfft_, df_);
}

correction_outcome correction::run() {
  if (auto ok = check_time_axis(request_.trace_name, begin_, delta_); !ok.ok()) return ok.error();
  if (auto ok = check_not_ground_motion(); !ok.ok()) return ok.error();
  if (auto ok = transform_trace(); !ok.ok()) return ok.error();
  if (auto ok = retrieve_response(); !ok.ok()) return ok.error();
  if (request_.questions != nullptr) request_.questions->choose_correction(direction_, unit_);
  find_passband();
  response_in_unit();
  if (auto ok = write_response_scratch(); !ok.ok()) return ok.error();

  float automatic[4] = {0, 0, 0, 0};
  if (direction_ == correction_direction::deconvolve) {
    option_ = request_.questions != nullptr ? request_.questions->band_option()
                                            : request_.band ? 3 : automatic_band_option;
    const int suspect = automatic_edges(nhalf_, a_.response(), edges_);
    for (int i = 0; i < suspect; ++i) show(unreliable_edges_warning());
    for (int i = 0; i < 4; ++i) T_[i] = bin_frequency(edges_[i], df_);
    if (full()) {
      say("automatic filter would have chosen:");
      say("clean filter between ", T_[1], " and ", T_[2], " Hz");
      say("tapered filter between ", T_[0], " and ", T_[3], " Hz");
    }
    for (int i = 0; i < 4; ++i) automatic[i] = T_[i];
  }

  if (direction_ == correction_direction::deconvolve && request_.questions == nullptr)
    if (auto ok = requested_band(); !ok.ok()) return ok.error();

  a_.spectrum()[0] = cfloat(0.0f, 0.0f);
  if (direction_ == correction_direction::convolve)
    convolve_spectrum();
  else
    deconvolve(automatic);
  keep_corrected_spectrum();

  // The negative frequencies take the response's place.
  complete_spectrum();
  keep_result_amplitudes();
  const int direction = 1;
  if (auto done = specaid::fft(a_.length, a_.samples(), npts_, delta_, direction, a_.spectrum(), nfft_, df_,
                               cmplt_, a_.spectrum());
      !done.ok())
    return done.error();

  if (request_.questions != nullptr)
    if (auto ok = request_.questions->before_output(); !ok.ok()) return ok.error();
  make_output();
  if (auto ok = check_output(); !ok.ok()) return ok.error();
  if (auto ok = write_output(); !ok.ok()) return ok.error();
  if (auto ok = draw_figure(automatic); !ok.ok()) return ok.error();

  correction_result result;
  result.output.header = header_;
  a_.storage.resize(static_cast<std::size_t>(written_));
  result.output.samples = std::move(a_.storage);
  result.peak = peak_of(result.output.samples, result.peak);
  if (direction_ == correction_direction::deconvolve)
    for (int i = 0; i < 4; ++i) result.band[static_cast<std::size_t>(i)] = T_[i];
  result.warnings = std::move(warnings_);
  if (auto ok = write_result_scratch(); !ok.ok()) return ok.error();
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

std::string not_enough_memory(long long samples, long long bytes) {
  const long long mib = (bytes + (1 << 20) - 1) >> 20;
  return "not enough memory for " + std::to_string(samples) + " samples (needs " + std::to_string(mib) + " MiB)";
}

long long working_set_bytes(long long samples, bool with_figure) {
  const long long n = transform_length(static_cast<int>(std::min<long long>(samples, capacity)));
  // The one array of the correction, the transform's twiddle factors at
  // most, the response as an outside source hands it over, and the input
  // as read until it is copied in.
  const long long arrays = 8 * (n + 2) + 8 * n;
  const long long correction = arrays + 8 * (n / 2 + 1) + 4 * samples;
  if (!with_figure) return correction;
  return correction + 4 * samples + 4 * n + 4 * 4 * (n / 2 + 1);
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
    return failed("instcor: " + not_enough_memory(samples, working_set_bytes(samples, !request.figure_path.empty())));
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
