/*
 * Turns the text of a spectrum copy into complex bins, one line each. read_response_records loads
 * the whole file and passes it to parse_response_records, which stops at the first bad or absent
 * record and reports its number; that outcome then becomes the message that ends the run.
 */
#include "instcor/response_records.h"


#include <charconv>
#include <cstring>

#include "freeform/stop.h"
#include "freeform/text_file.h"

namespace instcor {

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// A real written as Fortran programs write it: optional sign, exponent with
// E or D.
bool parse_real(std::string_view item, float& value) {
  // from_chars takes a leading minus but no plus.
  if (!item.empty() && item.front() == '+') item.remove_prefix(1);
  if (item.empty()) return false;
  const char* end = item.data() + item.size();
  auto [stop, ec] = std::from_chars(item.data(), end, value);
  // The whole item must be used up: in 1.5D+03 the first attempt stops at the D, and the copy
  // 1.5e+03 is tried below.
  if (ec == std::errc() && stop == end) return true;
  char copy[64];
  if (item.size() >= sizeof copy) return false;
  std::memcpy(copy, item.data(), item.size());
  for (std::size_t i = 0; i < item.size(); ++i)
    if (copy[i] == 'd' || copy[i] == 'D') copy[i] = 'e';
  auto [stop2, ec2] = std::from_chars(copy, copy + item.size(), value);
  return ec2 == std::errc() && stop2 == copy + item.size();
}

// Reads the first three numbers of one line.
bool parse_record(std::string_view line, float values[3]) {
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    while (pos < line.size() && is_separator(line[pos])) ++pos;
    std::size_t start = pos;
    while (pos < line.size() && !is_separator(line[pos])) ++pos;
    // A line that runs out gives an empty item, which parse_real refuses, so a blank line fails as
    // a record rather than being skipped.
    if (!parse_real(line.substr(start, pos - start), values[i])) return false;
  }
  return true;
}

}  // namespace

records_outcome parse_response_records(std::string_view text, int count, specaid::cfloat* r) {
  std::size_t pos = 0;
  for (int k = 0; k < count; ++k) {
    // A newline at the very end leaves pos at the size and so starts no further record; a last
    // line without one leaves it one beyond.
    if (pos >= text.size()) return {records_outcome::too_few, k + 1};
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    float values[3];
    if (!parse_record(text.substr(pos, end - pos), values))
      return {records_outcome::not_three_numbers, k + 1};
    r[k] = specaid::cfloat(values[1], values[2]);
    pos = end + 1;
  }
  return {};
}

void read_response_records(const std::string& path, int count, specaid::cfloat* r) {
  std::string content;
  if (!freeform::read_text_file(path, content))
    freeform::input_error("input error: cannot open the response spectrum copy " + path);
  records_outcome outcome =
      parse_response_records(content, count, r);
  switch (outcome.result) {
    case records_outcome::ok:
      return;
    case records_outcome::too_few:
      freeform::input_error("input error: the response spectrum copy " + path + " ends before record " +
                      std::to_string(outcome.record) + " of " + std::to_string(count));
    case records_outcome::not_three_numbers:
      freeform::input_error("input error: record " + std::to_string(outcome.record) +
                      " of the response spectrum copy " + path + " does not hold three numbers");
  }
}

}  // namespace instcor
