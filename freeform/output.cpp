#include "freeform/output.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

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
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(1, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void prompt(std::string_view text) { write_out(text); }

void put_line(std::string_view text) {
  std::string line(text);
  line += '\n';
  write_out(line);
}

}  // namespace freeform
