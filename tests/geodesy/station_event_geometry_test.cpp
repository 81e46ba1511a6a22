// The geometry of station and event against Vincenty's formula, and the
// header fields it fills.
#include "geodesy/station_event_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geodesy/header_geometry.h"
#include "tests/geodesy/vincenty.h"

namespace {

using geodesy::geographic_point;

// Brings an azimuth from Vincenty's range of -180 to 180 degrees to the compass range from 0 to
// 360, so -30 becomes 330.
double compass(double degrees) { return degrees < 0 ? degrees + 360 : degrees; }

// One pair of points, each as latitude and longitude in degrees; the text names the pair when a
// check fails.
struct pair_case {
  const char* what;
  geographic_point station, event;
};

TEST(StationEventGeometry, AgreesWithVincentysFormula) {
  const pair_case cases[] = {
      {"COLA and the 2013 Sea of Okhotsk event", {64.8736, -147.8616}, {54.89, 153.22}},
      {"short, on the equator", {0.0, 10.0}, {0.0, 10.5}},
      {"southern hemisphere, eastwards", {-33.95, 18.42}, {-20.5, 57.6}},
      {"across the date line", {-15.0, -178.0}, {10.0, 170.0}},
      {"north to south", {48.1, 11.6}, {-38.0, 145.0}},
  };
  for (const pair_case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto g = geodesy::station_event_geometry(c.station, c.event);
    ASSERT_TRUE(g.has_value());
    // The event goes in first here, though the tested function takes the station first. The first
    // azimuth is then the one at the event and the second the one at the station.
    const vincenty::inverse_result v =
        vincenty::inverse(c.event.latitude, c.event.longitude, c.station.latitude, c.station.longitude);
    EXPECT_NEAR(g->distance_km, v.metres / 1000, 1e-6);  // a millimetre
    EXPECT_NEAR(g->arc_degrees, v.sigma_degrees, 1e-9);
    EXPECT_NEAR(g->azimuth, compass(v.azimuth1), 1e-8);
    // The second azimuth is the heading at the station onwards from the event, so half a turn
    // points it back. The extra 360 keeps the sum positive, since fmod keeps the sign of its
    // argument: -170 becomes 370 and then 10.
    EXPECT_NEAR(g->back_azimuth, std::fmod(v.azimuth2 + 180 + 360, 360), 1e-8);
    EXPECT_GE(g->azimuth, 0.0);
    // The range is half open: due north must come out as 0, not as 360.
    EXPECT_LT(g->azimuth, 360.0);
    EXPECT_GE(g->back_azimuth, 0.0);
    EXPECT_LT(g->back_azimuth, 360.0);
  }
}

// On the ellipsoid the record lies 3338.4 km and 30.01 degrees from its
// event; a sphere of radius 6371 km with the same latitudes would give
// 3327 km and 29.92 degrees, 0.3% short.
TEST(StationEventGeometry, TheBundledRecordIsAboutThirtyDegreesFromItsEvent) {
  const auto g = geodesy::station_event_geometry({64.8736, -147.8616}, {54.89, 153.22});
  ASSERT_TRUE(g.has_value());
  EXPECT_NEAR(g->arc_degrees, 30.012, 0.001);
  EXPECT_NEAR(g->distance_km, 3338.41, 0.01);
}

TEST(StationEventGeometry, NothingForPointsThatAreNoPositions) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const geographic_point good{10, 20};
  const geographic_point bad[] = {{90.5, 0}, {-91, 0}, {nan, 0}, {0, nan}, {0, inf}};
  // Not-a-number fails every comparison, so a test for values beyond the limits would let it pass.
  // Each bad point is tried both as station and as event.
  for (const geographic_point& p : bad) {
    EXPECT_FALSE(geodesy::station_event_geometry(p, good).has_value()) << p.latitude << " " << p.longitude;
    EXPECT_FALSE(geodesy::station_event_geometry(good, p).has_value()) << p.latitude << " " << p.longitude;
  }
}

// Gives each test a fresh header that asks for the geometry and has all four coordinates, with the
// four results not yet set.
class HeaderGeometry : public testing::Test {
 protected:
  void SetUp() override {
    using traceio::field;
    h.set_logical(field::LCALDA, true);
    h.set_real(field::STLA, 64.8736f);
    h.set_real(field::STLO, -147.8616f);
    h.set_real(field::EVLA, 54.89f);
    h.set_real(field::EVLO, 153.22f);
  }
  // Asks for all four results to be undefined, so a header filled in part does not pass as
  // untouched.
  static bool geometry_undefined(const traceio::header& h) {
    using traceio::field;
    return h.is_undefined(field::DIST) && h.is_undefined(field::AZ) &&
           h.is_undefined(field::BAZ) && h.is_undefined(field::GCARC);
  }
  traceio::header h;
};

TEST_F(HeaderGeometry, FillsTheFourFieldsFromTheCoordinatesAsStored) {
  using traceio::field;
  ASSERT_TRUE(geodesy::fill_station_event_geometry(h));
  // The coordinates are floats here because the header stores floats. Near 64.87 degrees
  // neighbouring floats are about 7.6e-6 degrees apart, nearly a metre on the ground, so double
  // literals would describe slightly different points.
  const vincenty::inverse_result v = vincenty::inverse(54.89f, 153.22f, 64.8736f, -147.8616f);
  // Exact equality can hold because floats near 3338 km are about 0.00024 km apart, far more than
  // the two methods differ.
  EXPECT_EQ(h.real(field::DIST), static_cast<float>(v.metres / 1000));
  EXPECT_EQ(h.real(field::GCARC), static_cast<float>(v.sigma_degrees));
  EXPECT_NEAR(h.real(field::AZ), compass(v.azimuth1), 1e-4);
  EXPECT_NEAR(h.real(field::BAZ), std::fmod(v.azimuth2 + 180 + 360, 360), 1e-4);
}

TEST_F(HeaderGeometry, LeavesTheHeaderWhenNotAskedOrACoordinateIsMissing) {
  using traceio::field;
  // Works on a copy, so that each case differs from the complete header in one field.
  traceio::header not_asked = h;
  not_asked.set_logical(field::LCALDA, false);
  EXPECT_FALSE(geodesy::fill_station_event_geometry(not_asked));
  EXPECT_TRUE(geometry_undefined(not_asked));
  for (field f : {field::STLA, field::STLO, field::EVLA, field::EVLO}) {
    traceio::header missing = h;
    missing.set_real(f, traceio::undefined_real);
    EXPECT_FALSE(geodesy::fill_station_event_geometry(missing));
    EXPECT_TRUE(geometry_undefined(missing));
  }
  traceio::header off_the_globe = h;
  // This latitude is defined but lies outside the globe, so the refusal has to come from the
  // geometry and not from the search for missing fields.
  off_the_globe.set_real(field::STLA, 164.0f);
  EXPECT_FALSE(geodesy::fill_station_event_geometry(off_the_globe));
  EXPECT_TRUE(geometry_undefined(off_the_globe));
}

}  // namespace
