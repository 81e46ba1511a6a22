// The free-form reader on arbitrary text, as the dialogue uses it: the
// first bytes choose a sequence of reads (integer, real, rest of the line,
// whole line), the rest is the text answered. The grammar's functions see
// every line of it too.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "freeform/grammar.h"
#include "freeform/input.h"

namespace {

constexpr std::size_t plan_bytes = 8;

void read_as_planned(const std::uint8_t* plan, std::size_t plan_size, std::string text) {
  freeform::value_reader reader = freeform::text_reader(std::move(text));
  for (std::size_t i = 0; i < plan_size; ++i) {
    for (int step = 0; step < 4; ++step) {
      switch ((plan[i] >> (2 * step)) & 3) {
        case 0: {
          int value = 0;
          if (reader.read_int(value) == freeform::read_status::bad_value && reader.bad_item().empty())
            std::abort();
          break;
        }
        case 1: {
          float value = 0;
          if (reader.read_real(value) == freeform::read_status::bad_value && reader.bad_item().empty())
            std::abort();
          break;
        }
        case 2:
          reader.end_read();
          break;
        default: {
          std::string line;
          if (reader.read_line(line) && line.find('\n') != std::string::npos) std::abort();
        }
      }
    }
  }
}

void parse_every_line(std::string_view text) {
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::string_view line = freeform::next_line(text, pos);
    float values[3];
    freeform::parse_reals(line, values, 3);
    std::size_t at = 0;
    for (std::string_view item; !(item = freeform::next_item(line, at)).empty();) {
      int whole = 0;
      float real = 0;
      freeform::parse_int(item, whole);
      freeform::parse_real(item, real);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t plan_size = size < plan_bytes ? size : plan_bytes;
  const std::string text(reinterpret_cast<const char*>(data + plan_size), size - plan_size);
  read_as_planned(data, plan_size, text);
  parse_every_line(text);
  return 0;
}
