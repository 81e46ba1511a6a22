#include "standins/evalresp/bin_evaluation.h"

#include <algorithm>
#include <cmath>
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

// A 9-significant-digit text lies within 5e-9 of the value, relative; this
// bound is twice that.
constexpr double text_error_bound = 1e-8;

// The float nearest to value is also the one its text reads back as when
// the text cannot reach either midpoint to the neighbouring floats.
bool nearest_float_is_safe(double value, float nearest) {
  if (!std::isnormal(nearest) || std::abs(nearest) == std::numeric_limits<float>::max()) return false;
  const double below = std::nextafter(nearest, -std::numeric_limits<float>::infinity());
  const double above = std::nextafter(nearest, std::numeric_limits<float>::infinity());
  const double low_midpoint = (static_cast<double>(nearest) + below) / 2.0;
  const double high_midpoint = (static_cast<double>(nearest) + above) / 2.0;
  const double reach = std::abs(value) * text_error_bound;
  return value - reach > low_midpoint && value + reach < high_midpoint;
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
  const float nearest = static_cast<float>(value);
  if (nearest_float_is_safe(value, nearest)) {
    rounded = nearest;
    return true;
  }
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
