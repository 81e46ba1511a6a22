#pragma once
// The geometry of a station and an event on the WGS84 ellipsoid, from the
// geodesic between them.
#include <optional>

namespace geodesy {

struct geographic_point {
  double latitude;   // degrees, north positive
  double longitude;  // degrees, east positive
};

struct station_event_geometry_values {
  double distance_km;     // along the geodesic
  double azimuth;         // at the event, towards the station, 0 <= az < 360 degrees
  double back_azimuth;    // at the station, towards the event, 0 <= baz < 360 degrees
  double arc_degrees;     // the geodesic's arc on the auxiliary sphere
};

// Nothing when a coordinate is not finite or a latitude lies outside
// -90..90.
std::optional<station_event_geometry_values> station_event_geometry(geographic_point station,
                                                                    geographic_point event);

}  // namespace geodesy
