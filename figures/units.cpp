/*
 * Picks an axis label by exact match of the unit; three spellings of nm/s² share one label, and
 * unmatched units go in brackets after "Amplitude".
 */
#include "figures/units.h"

namespace figures {

std::string amplitude_label(std::string_view unit) {
  if (unit.empty()) return "Amplitude";
  std::string u(unit);
  if (unit == "nm" || unit == "m") return "Displacement (" + u + ")";
  if (unit == "nm/s" || unit == "m/s") return "Velocity (" + u + ")";
  if (unit == "nm/s²" || unit == "nm/s^2" || unit == "nm/s/s") return "Acceleration (nm/s²)";
  if (unit == "m/s²") return "Acceleration (m/s²)";
  return "Amplitude (" + u + ")";
}

}  // namespace figures
