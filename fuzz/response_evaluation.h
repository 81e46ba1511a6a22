#pragma once
// What the response fuzz targets do with the epochs a file gives: evaluate
// each as the stand-in evalresp would, at a few frequencies and at a
// transform's bins, and check what the evaluator promises: a response it
// gives is finite at every frequency, or it refuses with a reason.
#include <vector>

#include "standins/evalresp/response_model.h"

namespace fuzz {

void evaluate_epochs(const std::vector<standins::evalresp::channel_epoch>& epochs);

}  // namespace fuzz
