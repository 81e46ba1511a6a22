/*
 * Checks both points, solves the inverse geodesic from event to station, and turns its signed
 * azimuths into compass bearings.
 */
#include "geodesy/station_event_geometry.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>

namespace geodesy {
namespace {

bool is_position(geographic_point p) {
  // Longitude needs only to be finite, since it wraps around; a latitude beyond a pole names no
  // point.
  return std::isfinite(p.latitude) && std::isfinite(p.longitude) && std::fabs(p.latitude) <= 90.0;
}

// An azimuth of -180..180 as 0..360.
double compass(double degrees) {
  // fmod keeps the sign of its dividend, so 360 is added first: -90 becomes 270, and 180 + 180
  // becomes 0.
  const double turned = std::fmod(degrees + 360.0, 360.0);
  return turned >= 360.0 ? 0.0 : turned;
}

}  // namespace

std::optional<station_event_geometry_values> station_event_geometry(geographic_point station,
                                                                    geographic_point event) {
  if (!is_position(station) || !is_position(event)) return std::nullopt;
  double metres = 0, azimuth_at_event = 0, azimuth_at_station = 0;
  const double arc = GeographicLib::Geodesic::WGS84().Inverse(
      event.latitude, event.longitude, station.latitude, station.longitude, metres,
      azimuth_at_event, azimuth_at_station);
  // The geodesic arrives at the station heading azimuth_at_station; the
  // event lies the other way.
  return station_event_geometry_values{metres / 1000.0, compass(azimuth_at_event),
                                       compass(azimuth_at_station + 180.0), arc};
}

}  // namespace geodesy
