#pragma once
// What a correction gives back: the output trace, the band it used, the
// peak of its samples and the warnings a user should see, or a failure.
#include <array>
#include <string>
#include <vector>

#include "posixio/failure.h"
#include "traceio/trace.h"

namespace instcor {

struct correction_result {
  traceio::trace output;
  std::array<float, 4> band{};  // T0..T3 in Hz; zeros for a convolution
  float peak = 0;               // largest absolute sample of the output
  std::vector<std::string> warnings;
};

using correction_outcome = posixio::result<correction_result>;

}  // namespace instcor
