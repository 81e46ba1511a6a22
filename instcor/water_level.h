#pragma once
// A floor under the response before it is divided out: within the band,
// a value whose amplitude is below max|r| 10^(-dB/20) is raised to that
// amplitude and keeps its phase, so that a notch of the instrument does not
// blow up the noise at its frequencies.
#include "specaid/specaid.h"

namespace instcor {

struct water_level {
  float amplitude = 0;  // the level, in the response's unit
  int raised = 0;       // how many values were below it
};

// r holds bins 1..nhalf (r[k - 1]); the band is bins edges[0]..edges[3].
// The peak is taken over every bin. A value of zero, whose phase is not
// known, becomes the level itself.
water_level apply_water_level(specaid::cfloat* r, int nhalf, const int edges[4], float db);

}  // namespace instcor
