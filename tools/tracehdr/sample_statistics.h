#pragma once
// What a look at the samples tells: extremes, mean and peak amplitude, with
// the times at which the extremes occur.
#include <string>

#include "traceio/trace.h"

namespace tracehdr {

std::string sample_statistics(const traceio::trace& t);

}  // namespace tracehdr
