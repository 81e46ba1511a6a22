// The "event.list" reader on arbitrary text: it either fills the event or
// says which value it could not read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "epistamp/event_list_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  epistamp::event_record event;
  std::string problem;
  if (!epistamp::read_event_list(text, event, problem) && problem.empty()) std::abort();
  return 0;
}
