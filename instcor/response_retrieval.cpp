#include "instcor/response_retrieval.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "freeform/grammar.h"

namespace instcor {

namespace {

std::string last_component(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

posixio::failure input_error(std::string line) { return {std::move(line), posixio::exit_status::input_error, {}}; }

// A copy this long is read in two parts side by side, one a processor.
constexpr int records_for_two_parts = 1 << 16;

bool two_processors() {
  cpu_set_t set;
  return ::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) >= 2;
}

// The offset of the first line that starts in the second half of the
// file: past the first line feed at or beyond its middle. The end of the
// file when there is none; -1 when the file cannot be read.
long long second_part_offset(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const long long size = ::lseek(fd, 0, SEEK_END);
  long long at = size < 0 ? -1 : std::max(0LL, size / 2 - 1);
  std::array<char, 1 << 12> chunk;
  while (at >= 0) {
    const long long n = ::pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      at = n < 0 ? -1 : at;
      break;
    }
    if (const char* feed = std::find(chunk.data(), chunk.data() + n, '\n'); feed != chunk.data() + n) {
      at += feed - chunk.data() + 1;
      break;
    }
    at += n;
  }
  ::close(fd);
  return at;
}

struct parsed {
  records_outcome outcome;
  bool read_failed = false;
};

parsed parse_from(const std::string& path, long long offset, int first_record, int count, specaid::cfloat* r) {
  freeform::line_reader lines;
  if (!lines.open(path, offset)) return {{}, true};
  records_outcome outcome = parse_response_records(lines, count, r + first_record);
  if (outcome.result != records_outcome::ok) outcome.record += first_record;
  return {outcome, lines.failed()};
}

// The records of the lines that start before `end`, at most count: how
// many were read, or where the first fault is.
struct first_part {
  parsed result;
  int records = 0;
};

first_part parse_before(const std::string& path, long long end, int count, specaid::cfloat* r) {
  first_part part;
  freeform::line_reader lines;
  if (!lines.open(path)) return {{{}, true}, 0};
  std::string_view line;
  for (; part.records < count && lines.offset() < end; ++part.records) {
    if (!lines.next(line)) {
      part.result.outcome = {records_outcome::too_few, part.records + 1};
      break;
    }
    float values[3];  // frequency, real part, imaginary part
    if (!freeform::parse_reals(line, values, 3)) {
      part.result.outcome = {records_outcome::not_three_numbers, part.records + 1};
      break;
    }
    r[part.records] = specaid::cfloat(values[1], values[2]);
  }
  part.result.read_failed = lines.failed();
  return part;
}

// The records of the lines from `from` on, at most count, into their own
// array: where they go in r is known once the first part is read.
struct second_part {
  std::vector<specaid::cfloat> values;
  records_outcome outcome;  // record: 1-based within the part
  bool read_failed = false;
};

second_part parse_after(const std::string& path, long long from, int count) {
  second_part part;
  freeform::line_reader lines;
  if (!lines.open(path, from)) {
    part.read_failed = true;
    return part;
  }
  part.values.reserve(static_cast<std::size_t>(count));
  std::string_view line;
  while (static_cast<int>(part.values.size()) < count && lines.next(line)) {
    float values[3];
    if (!freeform::parse_reals(line, values, 3)) {
      part.outcome = {records_outcome::not_three_numbers, static_cast<int>(part.values.size()) + 1};
      break;
    }
    part.values.emplace_back(values[1], values[2]);
  }
  part.read_failed = lines.failed();
  return part;
}

// The two halves of the copy read side by side, the second on a thread of
// its own; the first fault in the order of the records is the one reported.
parsed parse_in_two_parts(const std::string& path, int count, specaid::cfloat* r) {
  const long long middle = second_part_offset(path);
  if (middle < 0) return {{}, true};
  second_part second;
  std::thread reader;
  try {
    reader = std::thread([&] {
      try {
        second = parse_after(path, middle, count);
      } catch (...) {
        second.read_failed = true;
      }
    });
  } catch (const std::system_error&) {
    return parse_from(path, 0, 0, count, r);
  }
  const first_part first = parse_before(path, middle, count, r);
  reader.join();
  if (first.result.read_failed || first.result.outcome.result != records_outcome::ok) return first.result;
  const int wanted = count - first.records;
  if (second.outcome.result != records_outcome::ok && second.outcome.record <= wanted)
    return {{second.outcome.result, first.records + second.outcome.record}, second.read_failed};
  if (second.read_failed) return {{}, true};
  if (static_cast<int>(second.values.size()) < wanted)
    return {{records_outcome::too_few, first.records + static_cast<int>(second.values.size()) + 1}, false};
  std::copy_n(second.values.begin(), wanted, r + first.records);
  return {};
}

parsed parse_copy(const std::string& path, int count, specaid::cfloat* r) {
  if (count >= records_for_two_parts && two_processors()) return parse_in_two_parts(path, count, r);
  return parse_from(path, 0, 0, count, r);
}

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
  const parsed copy = parse_copy(path, count, r);
  if (copy.read_failed) return input_error(cannot_open);
  const records_outcome outcome = copy.outcome;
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
