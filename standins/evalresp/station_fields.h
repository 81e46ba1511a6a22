#pragma once
// A channel's place as the trace header fields give it: STLA, STLO, STEL,
// STDP, CMPAZ and CMPINC, from what StationXML says of the channel.
#include <optional>

#include "standins/evalresp/response_model.h"

namespace standins::evalresp {

struct station_fields {
  std::optional<double> stla;    // Latitude, degrees north
  std::optional<double> stlo;    // Longitude, degrees east
  std::optional<double> stel;    // Elevation, metres
  std::optional<double> stdp;    // Depth, metres below the surface
  std::optional<double> cmpaz;   // Azimuth, degrees clockwise from north
  std::optional<double> cmpinc;  // Dip + 90: degrees from the vertical (up is 0, down 180)
};

// None of them for an epoch read from RESP text.
station_fields station_fields_of(const channel_epoch& epoch);

}  // namespace standins::evalresp
