#pragma once
// The station table: the codes of the stations whose instruments the
// response retrieval knows of, four characters each, grouped by network
// (rows 1-75 GDSN, 76-88 IDA, 89-113 GEO).
#include <array>
#include <string_view>

#include "freeform/fixed_text.h"

namespace instcor {

inline constexpr int station_count = 113;

extern const std::array<freeform::fixed_text<4>, station_count> stns;

// The first row (1-based) whose code equals the station name, the shorter
// text counting as blank-padded; 0 when no row matches. Case-sensitive.
int find_station(const freeform::fixed_text<8>& kstnm);

}  // namespace instcor
