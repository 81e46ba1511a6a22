#include <string>

#include "freeform/input.h"
#include "freeform/output.h"
#include "freeform/stop.h"
#include "specaid/specaid.h"

namespace specaid {

namespace {

// Right-aligned in `width` columns; asterisks when the number does not fit.
std::string integer_field(int value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() > width) return std::string(width, '*');
  return std::string(width - digits.size(), ' ') + digits;
}

// Right-aligned behind blanks when shorter, cut to its first `width`
// characters when longer.
std::string text_field(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

}  // namespace

void skerr(int nerr, std::string_view name) {
  freeform::put_line(" error: " + integer_field(nerr, 3) + " when accessing " + text_field(name, 16));
  freeform::prompt("continue? (y/n): ");
  const std::string answer = freeform::ask_line("the answer to continue? (y/n)");
  if (answer.empty() || answer[0] != 'y') freeform::stop();
}

void prerr() {
  freeform::say();
  freeform::say("response function is not well-behaved.");
  freeform::say("edges found are not reliable.");
  freeform::say();
}

void wrerr() { freeform::put_line("not a valid option, again:"); }

}  // namespace specaid
