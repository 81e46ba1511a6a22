/*
 * Names the spectrum files and reads their records into r, either pulled from a line reader or
 * pushed in blocks of any size. A response_record_stream gets its blocks through feed, which cuts
 * them into lines for take_line, and finish must follow the last block to take an unended line and
 * give the outcome. records_status turns that outcome into a failure to report.
 */
#include "instcor/response_retrieval.h"

#include <cstring>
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
  // With SPECTRA, data/RESP.IU.ANMO.00.BHZ becomes SPECTRA.IU.ANMO.00.BHZ: the first four
  // characters go, whatever they are.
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

void response_record_stream::take_line(std::string_view line) {
  // The carriage return is dropped only once the line is whole, so it may arrive in a different
  // block from its newline.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  float values[3];  // frequency, real part, imaginary part
  if (!freeform::parse_reals(line, values, 3)) {
    fault_ = {records_outcome::not_three_numbers, records_ + 1};
    // A fault ends the reading just as the last record does, so feed ignores what follows.
    done_ = true;
    return;
  }
  r_[records_++] = specaid::cfloat(values[1], values[2]);
  done_ = records_ == count_;
}

void response_record_stream::feed(const char* bytes, std::size_t size) {
  const char* at = bytes;
  const char* const end = bytes + size;
  while (!done_ && at < end) {
    const char* feed = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    if (feed == nullptr) {
      partial_.append(at, end);
      return;
    }
    if (partial_.empty()) {
      take_line(std::string_view(at, static_cast<std::size_t>(feed - at)));
    } else {
      // The blocks "1 2" and " 3" with its newline meet here as the one line "1 2 3"; a line lying
      // whole in a block is parsed in place.
      partial_.append(at, feed);
      take_line(partial_);
      partial_.clear();
    }
    at = feed + 1;
  }
}

records_outcome response_record_stream::finish() {
  if (!done_ && !partial_.empty()) take_line(partial_);
  partial_.clear();
  // A fault leaves the count short as well, so it must be reported before too_few.
  if (fault_.result != records_outcome::ok) return fault_;
  if (records_ < count_) return {records_outcome::too_few, records_ + 1};
  return {};
}

posixio::status records_status(const records_outcome& outcome, const std::string& shown, int count) {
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
