#pragma once
// The in-place transform of a long array with its last stage's factors
// made as the stage runs: that stage's table would be half the memory of
// all the tables.
#include "specaid/specaid.h"

namespace specaid {

// From this length on (2^19 values, a last table of 2 MiB) the last
// stage's factors are not kept.
inline constexpr int unstored_last_stage_log2_minimum = 19;

// four1(values, count, sign), bit for bit; from the length above on, the
// last stage runs on factors made by its recurrence as it goes.
void four1_without_last_table(cfloat* values, int count, int sign);

}  // namespace specaid
