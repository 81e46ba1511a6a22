#pragma once
// Reading FDSN StationXML (schema 1.0 to 1.2): the channel epochs of a
// document, their response stages mapped onto the stages a RESP file gives,
// so that both forms are evaluated by the same rules.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "standins/evalresp/response_model.h"

namespace standins::evalresp {

// A document that is not well-formed XML, not StationXML, or whose response
// misses what the evaluation needs; line counts from 1.
struct stationxml_error : std::runtime_error {
  stationxml_error(int line, const std::string& message);
  int line;
};

// True when the text begins (after a byte-order mark, blanks and comments)
// with an XML declaration or an FDSNStationXML element.
bool looks_like_stationxml(std::string_view text);

// Every Channel element is an epoch; its InstrumentSensitivity becomes
// stage 0.
std::vector<channel_epoch> parse_stationxml(std::string_view text);

}  // namespace standins::evalresp
