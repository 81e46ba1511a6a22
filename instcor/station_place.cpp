/*
 * Merges a response channel's station values into a trace header, driven by one table of fields. A
 * value the document lacks is skipped, an undefined header field is filled, and a defined one is
 * only compared. The event geometry follows once the whole table has been walked.
 */
#include "instcor/station_place.h"

#include <cmath>
#include <optional>

#include "freeform/output.h"
#include "geodesy/header_geometry.h"
#include "standins/evalresp/station_fields.h"

namespace instcor {

namespace {

struct place_field {
  traceio::field field;
  const char* name;
  // A pointer to member lets one loop read each value; an empty optional means the document gives
  // none.
  std::optional<double> standins::evalresp::station_fields::*value;
  double tolerance;  // degrees or metres
};

// Wide enough for single-precision rounding: near 180 degrees a float moves in steps of about
// 1.5e-5.
constexpr double degrees = 1e-4;
constexpr double metres = 1.0;

constexpr place_field place_fields[] = {
    {traceio::field::STLA, "STLA", &standins::evalresp::station_fields::stla, degrees},
    {traceio::field::STLO, "STLO", &standins::evalresp::station_fields::stlo, degrees},
    {traceio::field::STEL, "STEL", &standins::evalresp::station_fields::stel, metres},
    {traceio::field::STDP, "STDP", &standins::evalresp::station_fields::stdp, metres},
    {traceio::field::CMPAZ, "CMPAZ", &standins::evalresp::station_fields::cmpaz, degrees},
    {traceio::field::CMPINC, "CMPINC", &standins::evalresp::station_fields::cmpinc, degrees},
};

std::string shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

std::vector<std::string> fill_station_place(traceio::header& h, const standins::evalresp::channel_epoch& epoch,
                                            const std::string& file) {
  const standins::evalresp::station_fields document = standins::evalresp::station_fields_of(epoch);
  std::vector<std::string> warnings;
  bool coordinates_filled = false;
  for (const place_field& p : place_fields) {
    const std::optional<double>& value = document.*p.value;
    if (!value) continue;
    if (h.is_undefined(p.field)) {
      h.set_real(p.field, static_cast<float>(*value));
      // Only the two coordinates count here: a filled elevation, depth or orientation does not
      // call for new distances.
      coordinates_filled = coordinates_filled || p.field == traceio::field::STLA || p.field == traceio::field::STLO;
      continue;
    }
    const double in_trace = h.real(p.field);
    if (std::abs(in_trace - *value) > p.tolerance)
      warnings.push_back(std::string(p.name) + " is " + freeform::format_real(h.real(p.field)) + " in the trace, " +
                         shown(*value) + " in " + file + ": the trace's value is kept");
  }
  // Done after the loop so that STLA and STLO have both had their turn; a trace that brought both
  // keeps the distances it came with.
  if (coordinates_filled) geodesy::fill_station_event_geometry(h);
  return warnings;
}

}  // namespace instcor
