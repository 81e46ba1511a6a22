/*
 * Evaluates the complex response of a channel epoch by starting every frequency at 1 and
 * multiplying in the filters and gain of one stage after another, in place. evaluate_response
 * divides the frequencies among threads and evaluate_part does one share, adding the stage-0
 * scaling where response lists alone describe the channel. Each filter goes to the function for
 * its form, and the FIR and coefficient filters share one polynomial evaluator that takes eight
 * frequencies at a time. A stage that cannot be evaluated, or a value that is not finite, ends in
 * an evaluation_error.
 */
#include "standins/evalresp/stage_evaluation.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>
#include <string>

#include "standins/evalresp/number_format.h"
#include "standins/evalresp/parallel_parts.h"
#include "standins/evalresp/response_list.h"

namespace standins::evalresp {

namespace {

using cplx = std::complex<double>;
constexpr double two_pi = 2.0 * std::numbers::pi;

[[noreturn]] void refuse(const stage& s, const std::string& what) {
  throw evaluation_error("stage " + std::to_string(s.number) + ": " + what);
}

// Only blockette 62 stops the evaluation; any other number in the list is passed over.
void check_supported(const stage& s) {
  for (int blockette : s.unsupported)
    if (blockette == 62) refuse(s, "polynomial responses (B062) are not supported");
}

double input_rate(const stage& s) {
  // The negated comparison also refuses a rate that is NaN, which a test for <= 0 would let
  // through.
  if (!s.sampling || !(s.sampling->input_rate > 0.0))
    refuse(s, "a digital filter needs the input sample rate of its stage (B057)");
  return s.sampling->input_rate;
}

// The frequencies evaluated together: their Horner chains are independent,
// so the processor overlaps them.
constexpr std::size_t lanes = 8;
// polynomials() steps through the lanes in blocks of this size, so lanes must stay a multiple of
// it.
constexpr std::size_t sse_lanes = 4;

// For each lane j of sse_lanes, sum_k b_k w_j^k with w_j = c[j] + i s[j],
// by Horner's rule.
void sse_polynomials(const std::vector<double>& b, const double* c, const double* s, cplx* out) {
  double re[sse_lanes], im[sse_lanes];
  // The chain starts from the highest coefficient, so b must hold at least one; the callers refuse
  // or skip empty lists.
  for (std::size_t j = 0; j < sse_lanes; ++j) re[j] = b.back(), im[j] = 0.0;
  // The test comes before the decrement, so the unsigned k runs from size - 2 down to 0. A single
  // coefficient skips the loop and is itself the value; for b = {1, 2, 3} at w = 1 the steps are
  // 3, 5, 6.
  for (std::size_t k = b.size() - 1; k-- > 0;) {
    for (std::size_t j = 0; j < sse_lanes; ++j) {
      // The new real part waits in next_re because the imaginary part still needs the old one.
      const double next_re = re[j] * c[j] - im[j] * s[j] + b[k];
      im[j] = re[j] * s[j] + im[j] * c[j];
      re[j] = next_re;
    }
  }
  for (std::size_t j = 0; j < sse_lanes; ++j) out[j] = cplx(re[j], im[j]);
}

// The same for all lanes in 256-bit vectors, each lane taking the same
// operations in the same order: twice the chains side by side, which
// 128-bit registers cannot hold.
__attribute__((target("avx"))) void avx_polynomials(const std::vector<double>& b, const double* c,
                                                    const double* s, cplx* out) {
  // The low vectors carry lanes 0 to 3 and the high ones lanes 4 to 7, so c, s and out must each
  // have room for eight values; they need no alignment.
  __m256d re_low = _mm256_set1_pd(b.back()), re_high = re_low;
  __m256d im_low = _mm256_setzero_pd(), im_high = im_low;
  const __m256d c_low = _mm256_loadu_pd(c), c_high = _mm256_loadu_pd(c + 4);
  const __m256d s_low = _mm256_loadu_pd(s), s_high = _mm256_loadu_pd(s + 4);
  for (std::size_t k = b.size() - 1; k-- > 0;) {
    const __m256d bk = _mm256_set1_pd(b[k]);
    // Multiply, subtract and add stay separate steps, as in sse_polynomials: a fused operation
    // rounds once instead of twice, and the two paths could then differ in the last bits.
    const __m256d next_low =
        _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(re_low, c_low), _mm256_mul_pd(im_low, s_low)), bk);
    const __m256d next_high =
        _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(re_high, c_high), _mm256_mul_pd(im_high, s_high)), bk);
    im_low = _mm256_add_pd(_mm256_mul_pd(re_low, s_low), _mm256_mul_pd(im_low, c_low));
    im_high = _mm256_add_pd(_mm256_mul_pd(re_high, s_high), _mm256_mul_pd(im_high, c_high));
    re_low = next_low;
    re_high = next_high;
  }
  double re[lanes], im[lanes];
  _mm256_storeu_pd(re, re_low);
  _mm256_storeu_pd(re + 4, re_high);
  _mm256_storeu_pd(im, im_low);
  _mm256_storeu_pd(im + 4, im_high);
  for (std::size_t j = 0; j < lanes; ++j) out[j] = cplx(re[j], im[j]);
}

void polynomials(const std::vector<double>& b, const double* c, const double* s, cplx* out) {
  // The processor is asked once, on the first call; C++ initialises a local static a single time
  // even when several threads arrive together.
  static const bool with_avx = __builtin_cpu_supports("avx");
  if (with_avx) {
    avx_polynomials(b, c, s, out);
    return;
  }
  for (std::size_t first = 0; first < lanes; first += sse_lanes)
    sse_polynomials(b, c + first, s + first, out + first);
}

// Calls visit(k, theta_k, value_k) for every frequency, value_k being the
// polynomial b in w = exp(-i theta_k), theta_k = 2 pi f_k / fs.
template <typename Visit>
void for_each_polynomial(const std::vector<double>& b, std::span<const double> f, double fs,
                         Visit visit) {
  // Ten frequencies make a block of eight and a block of two. The six idle lanes of the second
  // hold zeros, are computed all the same and are never passed to visit.
  for (std::size_t first = 0; first < f.size(); first += lanes) {
    const std::size_t count = std::min(lanes, f.size() - first);
    double theta[lanes] = {}, c[lanes] = {}, s[lanes] = {};
    for (std::size_t j = 0; j < count; ++j) {
      theta[j] = two_pi * f[first + j] / fs;
      c[j] = std::cos(theta[j]);
      // The minus sign puts w at exp(-i theta), so that the coefficient b_k stands for a delay of
      // k samples.
      s[j] = -std::sin(theta[j]);
    }
    cplx value[lanes];
    polynomials(b, c, s, value);
    for (std::size_t j = 0; j < count; ++j) visit(first + j, theta[j], value[j]);
  }
}

bool is_finite(cplx z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// A0 prod(x - zero) / prod(x - pole) as a product of ratios, each zero's
// factor over a pole's: where the two products overflow or vanish, the
// ratios stay near 1 for close pairs, so the result is finite wherever the
// true value is.
cplx factor_by_factor(const pole_zero_filter& pz, cplx x) {
  // Zeros and poles are paired by their place in the lists. With 3 zeros and 5 poles there are
  // three ratios and then two divisions; one of the two loops after the pairs does nothing.
  cplx value = pz.a0;
  const std::size_t pairs = std::min(pz.zeros.size(), pz.poles.size());
  for (std::size_t i = 0; i < pairs; ++i) value *= (x - pz.zeros[i]) / (x - pz.poles[i]);
  for (std::size_t i = pairs; i < pz.zeros.size(); ++i) value *= x - pz.zeros[i];
  for (std::size_t i = pairs; i < pz.poles.size(); ++i) value /= x - pz.poles[i];
  return value;
}

void apply_pole_zero(std::span<cplx> h, std::span<const double> f,
                     const pole_zero_filter& pz, const stage& s) {
  // Only type D asks for a rate, so an analogue filter may stand in a stage without one.
  const double fs = pz.type == 'D' ? input_rate(s) : 0.0;
  for (std::size_t k = 0; k < h.size(); ++k) {
    cplx x;
    if (pz.type == 'A') x = cplx(0.0, two_pi * f[k]);
    else if (pz.type == 'B') x = cplx(0.0, f[k]);
    else x = std::polar(1.0, two_pi * f[k] / fs);
    cplx numerator = pz.a0, denominator = 1.0;
    for (const cplx& zero : pz.zeros) numerator *= x - zero;
    for (const cplx& pole : pz.poles) denominator *= x - pole;
    // The plain quotient serves while both products are usable. Three factors of 1e110 would
    // already exceed the range of a double, and a tiny denominator may round to 0; both go to the
    // slower form. So does x exactly on a pole, whose non-finite result refuse_non_finite then
    // reports.
    if (is_finite(numerator) && is_finite(denominator) && denominator != 0.0)
      h[k] *= numerator / denominator;
    else
      h[k] *= factor_by_factor(pz, x);
  }
}

// Compares the first half with the second read backwards, exactly and without the middle tap of an
// odd length: {1, 2, 1} and {1, 2, 2, 1} pass, {1, 2, 3} does not.
bool reads_the_same_both_ways(const std::vector<double>& taps) {
  return std::equal(taps.begin(), taps.begin() + taps.size() / 2, taps.rbegin());
}

double tap_sum(const std::vector<double>& taps) {
  double sum = 0.0;
  for (double t : taps) sum += t;
  return sum;
}

// An FIR at its stage's input rate, scaled to unit gain at 0 Hz. A
// symmetric one is taken as zero-phase (its centre delay removed, leaving a
// real response); an asymmetric one gets the stage's correction applied.
void apply_fir(std::span<cplx> h, std::span<const double> f, const std::vector<double>& taps,
               bool symmetric, const stage& s) {
  const double fs = input_rate(s);
  const double sum = tap_sum(taps);
  // Taps that sum to 0 have no gain at 0 Hz to divide by and are used as listed.
  const double scale = sum != 0.0 ? 1.0 / sum : 1.0;
  // The delay of the middle in samples: 2 for five taps, 1.5 for four.
  const double centre = static_cast<double>(taps.size() - 1) / 2.0;
  // input_rate has already refused a stage without sampling, so it can be dereferenced here.
  const double correction = s.sampling->correction;
  for_each_polynomial(taps, f, fs, [&](std::size_t k, double theta, cplx value) {
    const cplx response = value * scale;
    if (symmetric) {
      // The real part of the response turned forward by phi, which cancels the centre delay. Taps
      // {1, 2, 1} at theta = pi/2 give -0.5i after scaling; phi is pi/2 and the factor becomes
      // 0.5.
      const double phi = theta * centre;
      h[k] *= response.real() * std::cos(phi) - response.imag() * std::sin(phi);
    } else {
      h[k] *= response * std::polar(1.0, two_pi * f[k] * correction);
    }
  });
}

void apply_ratio(std::span<cplx> h, std::span<const double> f, const coefficient_filter& c,
                 const stage& s) {
  const double fs = input_rate(s);
  // The numerators' values are kept for all frequencies because the evaluator handles one
  // polynomial per pass; the second pass divides them by the denominators'.
  std::vector<cplx> numerator(f.size());
  for_each_polynomial(c.numerators, f, fs, [&](std::size_t k, double, cplx value) { numerator[k] = value; });
  for_each_polynomial(c.denominators, f, fs,
                      [&](std::size_t k, double, cplx value) { h[k] *= numerator[k] / value; });
}

void apply_coefficients(std::span<cplx> h, std::span<const double> f,
                        const coefficient_filter& c, const stage& s) {
  if (c.numerators.empty() && c.denominators.empty()) return;  // a pure gain stage
  // Tested after the empty case, so a stage of pure gain may carry any type.
  if (c.type != 'D') refuse(s, "coefficients of a Laplace transform (B054 type A or B) are not supported");
  if (c.numerators.empty()) refuse(s, "denominators (B054) without numerators");
  if (c.denominators.empty())
    apply_fir(h, f, c.numerators, reads_the_same_both_ways(c.numerators), s);
  else
    apply_ratio(h, f, c, s);
}

void apply_filter(std::span<cplx> h, std::span<const double> f, const stage_filter& filter,
                  const stage& s) {
  if (const auto* pz = std::get_if<pole_zero_filter>(&filter.form)) {
    apply_pole_zero(h, f, *pz, s);
  } else if (const auto* c = std::get_if<coefficient_filter>(&filter.form)) {
    apply_coefficients(h, f, *c, s);
  } else if (const auto* list = std::get_if<response_list>(&filter.form)) {
    const list_interpolant curve(*list);
    for (std::size_t k = 0; k < h.size(); ++k) h[k] *= curve.at(f[k]);
  } else {
    // std::get throws for a form not handled above, so a new alternative needs its own branch.
    const auto& fir = std::get<fir_filter>(filter.form);
    if (fir.taps.empty()) refuse(s, "an FIR filter (B061) without coefficients");
    // Taps marked 'A' still count as symmetric when they read the same both ways.
    const bool symmetric = fir.symmetry != 'A' || reads_the_same_both_ways(fir.taps);
    apply_fir(h, f, fir.taps, symmetric, s);
  }
}

void refuse_non_finite(std::span<const cplx> h, std::span<const double> f, const stage& s) {
  for (std::size_t k = 0; k < h.size(); ++k)
    if (!is_finite(h[k])) {
      std::string at;
      append_number_text(at, f[k]);
      refuse(s, "the response at " + at + " Hz is not finite");
    }
}

void evaluate_stages(const channel_epoch& epoch, std::span<const double> f, std::span<cplx> h) {
  for (const auto& [number, s] : epoch.stages) check_supported(s);
  // The stages come in order of their number, so a last key below 1 means that no stage of the
  // chain is present.
  if (epoch.stages.empty() || epoch.stages.rbegin()->first < 1)
    throw evaluation_error("the channel has no stages to evaluate");
  // Whatever h held is overwritten, so it may come in with values from an earlier attempt.
  std::fill(h.begin(), h.end(), cplx(1.0, 0.0));
  for (const auto& [number, s] : epoch.stages) {
    // Stage 0 states the gain of the whole chain; multiplying it in would count that gain twice.
    if (number < 1) continue;
    for (const stage_filter& filter : s.filters) apply_filter(h, f, filter, s);
    if (s.gain)
      for (cplx& value : h) value *= *s.gain;
    // Checking after each stage makes the message name the first one whose product fails.
    refuse_non_finite(h, f, s);
  }
}

std::vector<cplx> evaluate_stages(const channel_epoch& epoch, const std::vector<double>& f) {
  std::vector<cplx> h(f.size());
  evaluate_stages(epoch, f, h);
  return h;
}

// A channel whose only filters are response lists (besides pure gains): its
// overall gain is the stage-0 sensitivity.
bool described_by_lists_alone(const channel_epoch& epoch) {
  bool lists = false;
  for (const auto& [number, s] : epoch.stages) {
    if (number < 1) continue;
    for (const stage_filter& filter : s.filters) {
      if (std::holds_alternative<response_list>(filter.form)) {
        lists = true;
        continue;
      }
      const auto* c = std::get_if<coefficient_filter>(&filter.form);
      // A coefficient filter with both lists empty is a pure gain and does not count against the
      // channel.
      if (!c || !c->numerators.empty() || !c->denominators.empty()) return false;
    }
  }
  return lists;
}

std::string plain_number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

void evaluate_part(const channel_epoch& epoch, std::span<const double> f, std::span<cplx> h) {
  evaluate_stages(epoch, f, h);
  if (!described_by_lists_alone(epoch)) return;
  auto zero = epoch.stages.find(0);
  if (zero == epoch.stages.end() || !zero->second.gain || !zero->second.gain_frequency) return;
  const double at = *zero->second.gain_frequency;
  // Each part works this out for itself from the same single frequency, so all parts get the same
  // factor.
  const double listed = std::abs(evaluate_stages(epoch, {at}).front());
  if (listed == 0.0)
    throw evaluation_error("stage 0: the sensitivity's frequency " + plain_number(at) +
                           " Hz lies outside the response list");
  // A stated gain of 1000 against an evaluated 250 gives 4. The phase is untouched unless the gain
  // is negative.
  const double scale = *zero->second.gain / listed;
  for (cplx& value : h) value *= scale;
  // The scaling itself can overflow, so the values are checked again, now in the name of stage 0.
  refuse_non_finite(h, f, zero->second);
}

// Every frequency's value depends on that frequency alone. A part that
// fails is not reported from its thread: the whole is evaluated again in
// one pass, which fails at the stage and frequency it always has.
std::vector<cplx> evaluate_response(const channel_epoch& epoch, const std::vector<double>& f) {
  std::vector<cplx> h(f.size());
  const std::span<const double> all(f);
  const std::span<cplx> values(h);
  const std::size_t parts = part_count(f.size());
  // The parts are separate ranges of f and h, so the threads write without a lock.
  if (parts > 1 && run_in_parts(f.size(), parts, [&](std::size_t, std::size_t first, std::size_t last) {
        evaluate_part(epoch, all.subspan(first, last - first), values.subspan(first, last - first));
      }))
    return h;
  evaluate_part(epoch, all, values);
  return h;
}

std::vector<list_range> uncovered_lists(const channel_epoch& epoch, const std::vector<double>& f) {
  std::vector<list_range> ranges;
  for (const auto& [number, s] : epoch.stages) {
    if (number < 1) continue;
    for (const stage_filter& filter : s.filters) {
      const auto* list = std::get_if<response_list>(&filter.form);
      if (!list) continue;
      const list_interpolant curve(*list);
      // One frequency outside the list is enough to report it; an empty f reports nothing.
      if (std::all_of(f.begin(), f.end(), [&](double x) { return curve.covers(x); })) continue;
      ranges.push_back({number, list->frequencies.front(), list->frequencies.back()});
    }
  }
  return ranges;
}

std::optional<sensitivity_check> check_sensitivity(const channel_epoch& epoch) {
  auto zero = epoch.stages.find(0);
  if (zero == epoch.stages.end() || !zero->second.gain || !zero->second.gain_frequency)
    return std::nullopt;
  sensitivity_check check;
  check.frequency = *zero->second.gain_frequency;
  check.stated = *zero->second.gain;
  // For a channel of lists alone this value is already scaled to the stated gain, so the two agree
  // apart from sign and rounding.
  check.evaluated = std::abs(evaluate_response(epoch, {check.frequency}).front());
  return check;
}

}  // namespace standins::evalresp
