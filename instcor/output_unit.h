#pragma once
// What an output unit means for the correction: the ground motion it
// measures, and whether the result is scaled to nanometres (by 1e9) or
// left in the metres of the response.
#include "instcor/correction_request.h"

namespace instcor {

enum class ground_motion { velocity, displacement, acceleration };

constexpr ground_motion motion_of(output_unit unit) {
  switch (unit) {
    case output_unit::nm:
    case output_unit::m: return ground_motion::displacement;
    case output_unit::nm_per_s2:
    case output_unit::m_per_s2: return ground_motion::acceleration;
    default: return ground_motion::velocity;
  }
}

constexpr bool in_nanometres(output_unit unit) {
  return unit == output_unit::nm_per_s || unit == output_unit::nm || unit == output_unit::nm_per_s2;
}

}  // namespace instcor
