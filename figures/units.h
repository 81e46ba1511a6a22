#pragma once
// Axis labels for the amplitude of a trace from its unit: counts for a raw
// record, nm, nm/s or nm/s² (or m, m/s, m/s²) for ground displacement,
// velocity or acceleration.
#include <string>
#include <string_view>

namespace figures {

// "Velocity (nm/s)" for "nm/s"; any other unit as "Amplitude (unit)", and
// "Amplitude" alone when there is none.
std::string amplitude_label(std::string_view unit);

}  // namespace figures
