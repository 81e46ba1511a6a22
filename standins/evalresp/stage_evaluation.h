#pragma once
// The response of a channel epoch: the product over its stages >= 1 of the
// stage gain times the stage's filters, each digital filter at the input
// sample rate of its own stage, each response list between its listed
// frequencies.
#include <complex>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "standins/evalresp/response_model.h"

namespace standins::evalresp {

// A stage that cannot be evaluated; what() names the stage.
struct evaluation_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The response relating counts to the input units of stage 1, at the
// frequencies f (Hz). A channel described by response lists alone is scaled
// so that its overall gain is the stage-0 sensitivity, where it has one.
std::vector<std::complex<double>> evaluate_response(const channel_epoch& epoch,
                                                    const std::vector<double>& f);
// The same for some of the frequencies, into h (as many values): each
// frequency's value depends on that frequency alone.
void evaluate_part(const channel_epoch& epoch, std::span<const double> f, std::span<std::complex<double>> h);

// A response list of a stage that does not cover every frequency asked for:
// the response there is 0.
struct list_range {
  int stage = 0;
  double lowest = 0.0;
  double highest = 0.0;
};

// The response lists of the epoch that leave some of the frequencies f
// uncovered.
std::vector<list_range> uncovered_lists(const channel_epoch& epoch, const std::vector<double>& f);

// The stage-0 sensitivity and the evaluated |H| at its frequency.
struct sensitivity_check {
  double frequency = 0.0;
  double stated = 0.0;
  double evaluated = 0.0;
};

// None when the epoch has no stage-0 gain with a frequency.
std::optional<sensitivity_check> check_sensitivity(const channel_epoch& epoch);

}  // namespace standins::evalresp
