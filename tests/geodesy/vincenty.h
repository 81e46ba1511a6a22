#pragma once
// Vincenty's inverse formula on the WGS84 ellipsoid (Survey Review 1975),
// written out here as a second, independent way to the geodesic between
// two points: good to a fraction of a millimetre away from antipodes.
#include <cmath>
#include <numbers>

namespace vincenty {

struct inverse_result {
  double metres;
  double azimuth1;  // degrees, -180..180, at the first point
  double azimuth2;  // degrees, forward azimuth at the second point
  double sigma_degrees;  // the arc on the auxiliary sphere
};

inline inverse_result inverse(double lat1, double lon1, double lat2, double lon2) {
  constexpr double a = 6378137.0, f = 1 / 298.257223563, b = (1 - f) * a;
  constexpr double rad = std::numbers::pi / 180;
  const double L = (lon2 - lon1) * rad;
  const double U1 = std::atan((1 - f) * std::tan(lat1 * rad));
  const double U2 = std::atan((1 - f) * std::tan(lat2 * rad));
  const double sinU1 = std::sin(U1), cosU1 = std::cos(U1), sinU2 = std::sin(U2), cosU2 = std::cos(U2);
  double lambda = L, sin_sigma = 0, cos_sigma = 0, sigma = 0, cos2_alpha = 0, cos_2sm = 0;
  for (int i = 0; i < 200; ++i) {
    const double sl = std::sin(lambda), cl = std::cos(lambda);
    sin_sigma = std::hypot(cosU2 * sl, cosU1 * sinU2 - sinU1 * cosU2 * cl);
    cos_sigma = sinU1 * sinU2 + cosU1 * cosU2 * cl;
    sigma = std::atan2(sin_sigma, cos_sigma);
    const double sin_alpha = cosU1 * cosU2 * sl / sin_sigma;
    cos2_alpha = 1 - sin_alpha * sin_alpha;
    cos_2sm = cos2_alpha != 0 ? cos_sigma - 2 * sinU1 * sinU2 / cos2_alpha : 0;
    const double C = f / 16 * cos2_alpha * (4 + f * (4 - 3 * cos2_alpha));
    const double next = L + (1 - C) * f * sin_alpha *
                                (sigma + C * sin_sigma *
                                             (cos_2sm + C * cos_sigma * (-1 + 2 * cos_2sm * cos_2sm)));
    const bool converged = std::fabs(next - lambda) < 1e-14;
    lambda = next;
    if (converged) break;
  }
  const double u2 = cos2_alpha * (a * a - b * b) / (b * b);
  const double A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
  const double B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
  const double delta_sigma =
      B * sin_sigma *
      (cos_2sm + B / 4 *
                     (cos_sigma * (-1 + 2 * cos_2sm * cos_2sm) -
                      B / 6 * cos_2sm * (-3 + 4 * sin_sigma * sin_sigma) * (-3 + 4 * cos_2sm * cos_2sm)));
  const double sl = std::sin(lambda), cl = std::cos(lambda);
  return {b * A * (sigma - delta_sigma),
          std::atan2(cosU2 * sl, cosU1 * sinU2 - sinU1 * cosU2 * cl) / rad,
          std::atan2(cosU1 * sl, -sinU1 * cosU2 + cosU1 * sinU2 * cl) / rad, sigma / rad};
}

}  // namespace vincenty
