#pragma once
// The fixed knowledge and text handling of a run: the station table, the
// renaming of old channel codes, and the length of a name up to its first
// blank.
#include <array>
#include <string_view>

#include "freeform/fixed_text.h"

namespace instcor {

// The station table: the codes of the stations whose instruments the
// response retrieval knows of, four characters each, grouped by network
// (rows 1-75 GDSN, 76-88 IDA, 89-113 GEO).
inline constexpr int station_count = 113;

extern const std::array<freeform::fixed_text<4>, station_count> stns;

// The first row (1-based) whose code equals the station name, the shorter
// text counting as blank-padded; 0 when no row matches. Case-sensitive.
int find_station(const freeform::fixed_text<8>& kstnm);

// Old long- and intermediate-period channel codes renamed to the codes the
// output header carries: LPZ/LPN/LPE become LHZ/LHN/LHE, IPZ/IPN/IPE become
// BHZ/BHN/BHE. Only the first three characters change.
void equiv(freeform::fixed_text<8>& channel);

// The length of a blank-padded text up to its first blank, the length of a
// file name without embedded blanks held in a field of n characters:
// position = the number of characters before the first blank among the
// first n (n when there is none). Characters beyond the text count as blanks.
void getend(std::string_view text, int& position, int n);

}  // namespace instcor
