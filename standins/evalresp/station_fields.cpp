#include "standins/evalresp/station_fields.h"

namespace standins::evalresp {

station_fields station_fields_of(const channel_epoch& epoch) {
  const channel_place& p = epoch.place;
  station_fields f{p.latitude, p.longitude, p.elevation, p.depth, p.azimuth, std::nullopt};
  // Dip runs from -90 (up) to 90 (down); the inclination from up.
  if (p.dip) f.cmpinc = *p.dip + 90.0;
  return f;
}

}  // namespace standins::evalresp
