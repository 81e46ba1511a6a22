#include "standins/evalresp/bin_evaluation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "freeform/grammar.h"
#include "standins/evalresp/channel_evaluation.h"
#include "standins/evalresp/frequency_grid.h"
#include "standins/evalresp/memory_budget.h"
#include "standins/evalresp/number_format.h"
#include "standins/evalresp/parallel_parts.h"
#include "standins/evalresp/response_error.h"

namespace standins::evalresp {

namespace {

// The exact powers of ten a double holds.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int largest_exact_power = 22;

// The float the text reads back as, found without the text: the text is
// m 10^q with m its nine digits, and the double nearest to m 10^q (one
// multiplication or division by an exact power) rounds to the same float
// as m 10^q itself unless that double is a midpoint between two floats.
// Declines (false) where the formatter leaves the digits to the general
// conversion, outside the exact powers of ten, for a result that is not a
// normal float and for a double on a midpoint.
bool float_of_text_without_text(double value, float& rounded) {
  const number_digits n = digits_of(value);
  if (n.digits == 0) return false;
  const int q = n.exponent - 8;
  if (q < -largest_exact_power || q > largest_exact_power) return false;
  const double m = static_cast<double>(n.digits);
  const double nearest_double = q >= 0 ? m * exact_powers_of_ten[q] : m / exact_powers_of_ten[-q];
  const float nearest = static_cast<float>(nearest_double);
  if (!std::isnormal(nearest) || std::abs(nearest) == std::numeric_limits<float>::max()) return false;
  // A float midpoint, as a double of a normal float's range: the float's 24
  // bits, then a one, then zeros.
  if ((std::bit_cast<std::uint64_t>(nearest_double) & 0x1FFFFFFFull) == 0x10000000ull) return false;
  rounded = value < 0 ? -nearest : nearest;
  return true;
}

float part_at(double value, double frequency, const std::string& file) {
  float rounded = 0.0f;
  if (!rounded_as_text(value, rounded)) {
    std::string at;
    append_number_text(at, frequency);
    throw response_error(file, "the response at " + at + " Hz is beyond single precision");
  }
  return rounded;
}

// Bins evaluated at a time: the scratch of a chunk stays in the caches.
constexpr long chunk_bins = 4096;

void check_bin_count(const found_response& response, long nhalf) {
  if (nhalf < 1 || !fits_in_memory(nhalf))
    throw response_error(response.file, "not enough memory for " + std::to_string(nhalf) + " frequencies");
}

// Bins [first, last) of evaluate_at_bins, chunk by chunk, into `into`.
void evaluate_bins(const found_response& response, long nhalf, double fmax, ground_motion units, long first,
                   long last, std::complex<float>* into) {
  std::vector<double> f;
  std::vector<std::complex<double>> h;
  for (long from = first; from < last; from += chunk_bins) {
    const long count = std::min(chunk_bins, last - from);
    f.resize(static_cast<std::size_t>(count));
    h.resize(static_cast<std::size_t>(count));
    for (long k = 0; k < count; ++k) f[k] = linear_grid_frequency(0.0, fmax, nhalf, from + k);
    evaluate_channel_part(response.file, response.epoch, f, h, units);
    for (long k = 0; k < count; ++k)
      into[from + k] = {part_at(h[k].real(), f[k], response.file), part_at(h[k].imag(), f[k], response.file)};
  }
}

std::vector<std::string> warnings_of(const found_response& response, std::vector<std::string> evaluated) {
  evaluated.insert(evaluated.end(), response.warnings.begin(), response.warnings.end());
  return evaluated;
}

}  // namespace

bool rounded_as_text(double value, float& rounded) {
  if (float_of_text_without_text(value, rounded)) return true;
  std::string text;
  append_number_text(text, value);
  return freeform::parse_reals(text, &rounded, 1) && std::isfinite(rounded);
}

std::vector<double> bin_frequencies(long nhalf, double fmax) {
  return frequency_grid(0.0, fmax, nhalf, spacing::linear);
}

bins_response evaluate_at_bins(const found_response& response, long nhalf, double fmax,
                               ground_motion units) {
  check_bin_count(response, nhalf);
  bins_response r;
  r.frequencies = bin_frequencies(nhalf, fmax);
  evaluated_response evaluated = evaluate_channel(response.file, response.epoch, r.frequencies, units);
  r.values.resize(evaluated.values.size());
  for (std::size_t k = 0; k < r.values.size(); ++k)
    r.values[k] = {part_at(evaluated.values[k].real(), r.frequencies[k], response.file),
                   part_at(evaluated.values[k].imag(), r.frequencies[k], response.file)};
  r.warnings = warnings_of(response, std::move(evaluated.warnings));
  return r;
}

// Where a part fails, the whole is evaluated again as evaluate_at_bins
// does it, which fails where it always has.
std::vector<std::string> evaluate_at_bins_into(const found_response& response, long nhalf, double fmax,
                                               ground_motion units, std::complex<float>* into,
                                               std::size_t max_threads) {
  check_bin_count(response, nhalf);
  const std::size_t bins = static_cast<std::size_t>(nhalf);
  const auto part = [&](std::size_t, std::size_t first, std::size_t last) {
    evaluate_bins(response, nhalf, fmax, units, static_cast<long>(first), static_cast<long>(last), into);
  };
  bool evaluated = run_in_parts(bins, std::min(part_count(bins), std::max<std::size_t>(1, max_threads)), part);
  std::vector<std::string> warnings;
  try {
    if (evaluated) warnings = channel_warnings(response.file, response.epoch, linear_grid_frequency(0.0, fmax, nhalf, 0),
                                               linear_grid_frequency(0.0, fmax, nhalf, nhalf - 1));
  } catch (const response_error&) {
    evaluated = false;
  }
  if (evaluated) return warnings_of(response, std::move(warnings));
  bins_response whole = evaluate_at_bins(response, nhalf, fmax, units);
  std::copy(whole.values.begin(), whole.values.end(), into);
  return std::move(whole.warnings);
}

}  // namespace standins::evalresp
