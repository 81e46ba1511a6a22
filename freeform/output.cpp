#include "freeform/output.h"

#include <charconv>
#include <cstdio>

#include "posixio/file_io.h"

namespace freeform {

std::string format_int(long long value) { return std::to_string(value); }

std::string format_real(float value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, end);
  // A real is always written as one: 10 becomes 10.0.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

void write_out(std::string_view text) {
  // Standard output is shared with the programs instcor starts: anything a
  // stdio buffer still holds must go first, and ours goes straight out.
  std::fflush(stdout);
  posixio::write_all(1, text);
}

void prompt(std::string_view text) { write_out(text); }

void put_line(std::string_view text) {
  std::string line(text);
  line += '\n';
  write_out(line);
}

}  // namespace freeform
