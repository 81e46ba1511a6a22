#include "instcor/response_retrieval.h"

#include <string>

#include "freeform/grammar.h"

namespace instcor {

namespace {

std::string last_component(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

posixio::failure input_error(std::string line) { return {std::move(line), posixio::exit_status::input_error, {}}; }

}  // namespace

freeform::fixed_text<70> response_spectrum_name(std::string_view prefix, const freeform::fixed_text<70>& resp) {
  const freeform::fixed_text<70> file_name(last_component(resp.trimmed()));
  return freeform::fixed_text<70>(std::string(prefix) + std::string(file_name.view().substr(4)));
}

records_outcome parse_response_records(freeform::line_reader& lines, int count, specaid::cfloat* r) {
  std::string_view line;
  for (int k = 0; k < count; ++k) {
    if (!lines.next(line)) return {records_outcome::too_few, k + 1};
    float values[3];  // frequency, real part, imaginary part
    if (!freeform::parse_reals(line, values, 3)) return {records_outcome::not_three_numbers, k + 1};
    r[k] = specaid::cfloat(values[1], values[2]);
  }
  return {};
}

posixio::status read_response_records(const std::string& path, const std::string& shown, int count,
                                      specaid::cfloat* r) {
  const std::string cannot_open = "input error: cannot open the response spectrum copy " + shown;
  freeform::line_reader lines;
  if (!lines.open(path)) return input_error(cannot_open);
  const records_outcome outcome = parse_response_records(lines, count, r);
  if (lines.failed()) return input_error(cannot_open);
  switch (outcome.result) {
    case records_outcome::ok:
      break;
    case records_outcome::too_few:
      return input_error("input error: the response spectrum copy " + shown + " ends before record " +
                         std::to_string(outcome.record) + " of " + std::to_string(count));
    case records_outcome::not_three_numbers:
      return input_error("input error: record " + std::to_string(outcome.record) +
                         " of the response spectrum copy " + shown + " does not hold three numbers");
  }
  return posixio::done{};
}

}  // namespace instcor
