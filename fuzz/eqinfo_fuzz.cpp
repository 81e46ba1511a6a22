// The "eqinfo" reader on arbitrary text: it either fills the event or says
// which field it could not read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "epistamp/eqinfo_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  epistamp::event_record event;
  std::string problem;
  if (!epistamp::read_eqinfo(text, event, problem) && problem.empty()) std::abort();
  return 0;
}
