// The sac stand-in's command file parser on arbitrary text, line by line
// as its main routine splits it: every line that is not blank gives a
// command whose name is its first word in lower case.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "freeform/words.h"
#include "standins/sac/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (std::string_view line : freeform::lines_of(text)) {
    std::optional<standins::sac::command> c = standins::sac::parse_command(line);
    if (!c) continue;
    if (c->name.empty() || c->name != standins::sac::lower_case(c->written)) std::abort();
    if (line.find(c->written) == std::string_view::npos) std::abort();
  }
  return 0;
}
