/*
 * Passes the header's coordinates to the geodesic computation and stores its results, narrowed to
 * float.
 */
#include "geodesy/header_geometry.h"

#include "geodesy/station_event_geometry.h"

namespace geodesy {

bool fill_station_event_geometry(traceio::header& h) {
  using traceio::field;
  if (h.is_undefined(field::LCALDA) || !h.logical(field::LCALDA)) return false;
  // All four are checked before anything is written, so a header that fails keeps its old
  // geometry.
  for (field f : {field::STLA, field::STLO, field::EVLA, field::EVLO})
    if (h.is_undefined(f)) return false;
  // Station first, event second: swapped, AZ and BAZ would change places.
  const auto g = station_event_geometry({h.real(field::STLA), h.real(field::STLO)},
                                        {h.real(field::EVLA), h.real(field::EVLO)});
  if (!g) return false;
  h.set_real(field::DIST, static_cast<float>(g->distance_km));
  h.set_real(field::AZ, static_cast<float>(g->azimuth));
  h.set_real(field::BAZ, static_cast<float>(g->back_azimuth));
  h.set_real(field::GCARC, static_cast<float>(g->arc_degrees));
  return true;
}

}  // namespace geodesy
