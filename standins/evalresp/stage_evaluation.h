#pragma once
// The response of a channel epoch: the product over its stages >= 1 of the
// stage gain times the stage's filters, each digital filter at the input
// sample rate of its own stage.
#include <complex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "standins/evalresp/resp_parser.h"

namespace standins::evalresp {

// A stage that cannot be evaluated; what() names the stage.
struct evaluation_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The response relating counts to the input units of stage 1, at the
// frequencies f (Hz).
std::vector<std::complex<double>> evaluate_response(const channel_epoch& epoch,
                                                    const std::vector<double>& f);

// The stage-0 sensitivity and the evaluated |H| at its frequency.
struct sensitivity_check {
  double frequency = 0.0;
  double stated = 0.0;
  double evaluated = 0.0;
};

// None when the epoch has no stage-0 gain with a frequency.
std::optional<sensitivity_check> check_sensitivity(const channel_epoch& epoch);

}  // namespace standins::evalresp
