// The RESP parser of the stand-in evalresp on arbitrary text: every file
// is either a list of channel epochs, which are then evaluated, or a
// resp_error naming its line.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/response_evaluation.h"
#include "standins/evalresp/resp_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    fuzz::evaluate_epochs(standins::evalresp::parse_resp(text));
  } catch (const standins::evalresp::resp_error& e) {
    if (e.line < 0) std::abort();
  }
  return 0;
}
