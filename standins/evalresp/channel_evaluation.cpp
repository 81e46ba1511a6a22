/*
 * Evaluates one channel epoch at given frequencies, converts the values to the ground motion asked
 * for and refuses them if one is not finite. evaluate_channel does this in a single call and
 * gathers the warnings as well. evaluate_channel_part and channel_warnings split the same work, so
 * that a caller can fill a long grid piece by piece and ask for the warnings once. No state is
 * kept between calls. An evaluation_error is rethrown as a response_error that bears the caller's
 * name for the file.
 */
#include "standins/evalresp/channel_evaluation.h"

#include <cmath>
#include <optional>

#include "standins/evalresp/number_format.h"
#include "standins/evalresp/response_error.h"
#include "standins/evalresp/stage_evaluation.h"

namespace standins::evalresp {

namespace {

// A stage-0 sensitivity further than this (relative) from the evaluated
// |H| at its frequency is reported, though the evaluation goes on.
constexpr double sensitivity_tolerance = 0.05;

// Counted in bytes, without the quotation marks and the dots that mark a cut.
constexpr std::size_t quoted_length = 80;

std::string number_text(double value) {
  std::string text;
  append_number_text(text, value);
  return text;
}

// stage_number goes in as 0 and is expected back as the number of the stage the units came from;
// still 0 means that no stage gave any. The number is kept for the message about unknown units.
input_units units_of(const std::string& file, const channel_epoch& epoch) {
  int stage_number = 0;
  std::string units = first_stage_input_units(epoch, stage_number);
  if (stage_number == 0) throw response_error(file, "no stage gives the input units of the response");
  std::optional<input_units> parsed = parse_input_units(units);
  if (!parsed)
    throw response_error(file, "stage " + std::to_string(stage_number) + ": unknown input units " +
                                   quoted_value(units) +
                                   " (M, M/S, M/S**2, NM, NM/S or NM/S**2 expected)");
  return *parsed;
}

void warn_on_uncovered_lists(const std::string& file, const channel_epoch& epoch,
                             const std::vector<double>& f, std::vector<std::string>& warnings) {
  for (const list_range& range : uncovered_lists(epoch, f))
    warnings.push_back(file + ": stage " + std::to_string(range.stage) + ": the response list covers " +
                       number_text(range.lowest) + " to " + number_text(range.highest) +
                       " Hz; the response is 0 outside it");
}

// The limit is relative, so a stated sensitivity of 0 has nothing to be compared with and is
// skipped. With 1000 stated, 1040 evaluated is 40 off, within the limit of 50, and passes
// silently; 1060 is reported. A NaN fails the comparison and is reported too.
void warn_on_sensitivity(const std::string& file, const channel_epoch& epoch,
                         std::vector<std::string>& warnings) {
  std::optional<sensitivity_check> check = check_sensitivity(epoch);
  if (!check || check->stated == 0.0) return;
  if (std::abs(check->evaluated - check->stated) <= sensitivity_tolerance * std::abs(check->stated))
    return;
  warnings.push_back(file + ": the response at " + number_text(check->frequency) + " Hz is " +
                     number_text(check->evaluated) + ", the stated sensitivity " +
                     number_text(check->stated));
}

const char* motion_name(ground_motion m) {
  switch (m) {
    case ground_motion::displacement: return "displacement";
    case ground_motion::velocity: return "velocity";
    case ground_motion::acceleration: return "acceleration";
  }
  // Reached only by a value that is none of the enumerators; the switch returns for those.
  return "";
}

// Stops at the first bad value, so the message names the first such frequency in the order of f. f
// must be at least as long as h, whose index it shares. The callers run this after the unit
// conversion, so that a value the conversion made infinite is caught as well.
void refuse_non_finite(const std::string& file, std::span<const std::complex<double>> h,
                       std::span<const double> f, ground_motion units) {
  for (std::size_t k = 0; k < h.size(); ++k)
    if (!std::isfinite(h[k].real()) || !std::isfinite(h[k].imag()))
      throw response_error(file, std::string("the response to ") + motion_name(units) + " at " +
                                     number_text(f[k]) + " Hz is not finite");
}

}  // namespace

std::string quoted_value(const std::string& value) {
  if (value.size() <= quoted_length) return "\"" + value + "\"";
  return "\"" + value.substr(0, quoted_length) + "...\"";
}

// h is filled first and then converted in place, so after a throw it may hold values that must not
// be used.
void evaluate_channel_part(const std::string& file, const channel_epoch& epoch, std::span<const double> f,
                           std::span<std::complex<double>> h, ground_motion units) {
  try {
    evaluate_part(epoch, f, h);
  } catch (const evaluation_error& e) {
    throw response_error(file, e.what());
  }
  // units_of stands outside the try because it throws a response_error itself.
  convert_units(h, f, units_of(file, epoch), units);
  refuse_non_finite(file, h, f, units);
}

// A list covers an interval of frequencies, so on a grid running one way
// from first to last the grid's ends tell whether it covers the whole grid.
std::vector<std::string> channel_warnings(const std::string& file, const channel_epoch& epoch, double first,
                                          double last) {
  std::vector<std::string> warnings;
  try {
    warn_on_uncovered_lists(file, epoch, {first, last}, warnings);
    warn_on_sensitivity(file, epoch, warnings);
  } catch (const evaluation_error& e) {
    throw response_error(file, e.what());
  }
  return warnings;
}

// The warnings are gathered before the units are checked and live in r, so a later throw drops
// them: the caller gets values with their warnings, or an error alone.
evaluated_response evaluate_channel(const std::string& file, const channel_epoch& epoch,
                                    const std::vector<double>& f, ground_motion units) {
  evaluated_response r;
  try {
    r.values = evaluate_response(epoch, f);
    warn_on_uncovered_lists(file, epoch, f, r.warnings);
    warn_on_sensitivity(file, epoch, r.warnings);
  } catch (const evaluation_error& e) {
    throw response_error(file, e.what());
  }
  convert_units(r.values, f, units_of(file, epoch), units);
  refuse_non_finite(file, r.values, f, units);
  return r;
}

}  // namespace standins::evalresp
