#pragma once
// Picking the four band edges of the top panel: they are read from standard
// input and stored in T0..T3 of the first file in memory.
#include "standins/sac/session.h"

namespace standins::sac {

void pick_band_edges(session& run);

}  // namespace standins::sac
