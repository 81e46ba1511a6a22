#pragma once
// What a look at the samples tells: extremes, mean and peak amplitude, with
// the times at which the extremes occur.
#include <string>
#include <vector>

#include "traceio/header_fields.h"

namespace tracehdr {

std::string sample_statistics(const traceio::header& h, const std::vector<float>& samples);

}  // namespace tracehdr
