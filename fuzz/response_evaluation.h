#pragma once
// What the response fuzz targets do with the epochs a file gives: evaluate
// each as the stand-in evalresp would, at a few frequencies, so that the
// values read reach the arithmetic that uses them.
#include <vector>

#include "standins/evalresp/response_model.h"

namespace fuzz {

void evaluate_epochs(const std::vector<standins::evalresp::channel_epoch>& epochs);

}  // namespace fuzz
