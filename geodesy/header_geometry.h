#pragma once
// The header fields of the geometry: DIST (km), AZ, BAZ and GCARC
// (degrees), computed from STLA, STLO, EVLA and EVLO when LCALDA asks for
// it.
#include "traceio/header.h"

namespace geodesy {

// Sets DIST, AZ, BAZ and GCARC when LCALDA is true and the four
// coordinates are defined and make positions; otherwise leaves the header
// as it is. True when the fields were set.
bool fill_station_event_geometry(traceio::header& h);

}  // namespace geodesy
