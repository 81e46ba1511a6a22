// The StationXML reader of the stand-in evalresp on arbitrary text: every
// document is either a list of channel epochs, which are then evaluated,
// or a stationxml_error naming its line.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/response_evaluation.h"
#include "standins/evalresp/stationxml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  standins::evalresp::looks_like_stationxml(text);
  try {
    fuzz::evaluate_epochs(standins::evalresp::parse_stationxml(text));
  } catch (const standins::evalresp::stationxml_error& e) {
    if (e.line < 0) std::abort();
  }
  return 0;
}
