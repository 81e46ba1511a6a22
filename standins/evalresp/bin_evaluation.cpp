#include "standins/evalresp/bin_evaluation.h"

#include <cmath>
#include <limits>

#include "freeform/grammar.h"
#include "standins/evalresp/channel_evaluation.h"
#include "standins/evalresp/frequency_grid.h"
#include "standins/evalresp/memory_budget.h"
#include "standins/evalresp/number_format.h"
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
  if (nhalf < 1 || !fits_in_memory(nhalf))
    throw response_error(response.file, "not enough memory for " + std::to_string(nhalf) + " frequencies");
  bins_response r;
  r.frequencies = bin_frequencies(nhalf, fmax);
  evaluated_response evaluated = evaluate_channel(response.file, response.epoch, r.frequencies, units);
  r.values.resize(evaluated.values.size());
  for (std::size_t k = 0; k < r.values.size(); ++k)
    r.values[k] = {part_at(evaluated.values[k].real(), r.frequencies[k], response.file),
                   part_at(evaluated.values[k].imag(), r.frequencies[k], response.file)};
  r.warnings = std::move(evaluated.warnings);
  r.warnings.insert(r.warnings.end(), response.warnings.begin(), response.warnings.end());
  return r;
}

}  // namespace standins::evalresp
