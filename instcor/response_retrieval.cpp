#include "instcor/response_retrieval.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <latch>
#include <string>
#include <system_error>
#include <thread>

#include "freeform/grammar.h"
#include "posixio/file_io.h"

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

// The line feeds among n bytes, eight at a time: a byte that matches
// becomes zero, and a zero byte is the only one whose top bit the sum leaves
// clear.
long long line_feeds(const char* bytes, long long n) {
  constexpr std::uint64_t feeds = 0x0A0A0A0A0A0A0A0A, low_bits = 0x7F7F7F7F7F7F7F7F;
  long long found = 0, at = 0;
  for (; at + 8 <= n; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    const std::uint64_t matched = word ^ feeds;
    found += std::popcount(~(((matched & low_bits) + low_bits) | matched | low_bits));
  }
  return found + std::count(bytes + at, bytes + n, '\n');
}

// Where the second part of a file begins: the first line that starts in
// its second half, and the lines before it.
struct second_part {
  long long offset = 0;
  int lines_before = 0;
  bool failed = false;
};

second_part find_second_part(const std::string& path) {
  second_part part;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const long long size = fd < 0 ? -1 : ::lseek(fd, 0, SEEK_END);
  if (size < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    if (fd >= 0) ::close(fd);
    part.failed = true;
    return part;
  }
  const long long half = size / 2;
  std::array<char, 1 << 18> chunk;
  long long at = 0;
  for (;;) {
    const long long n = posixio::read_fully(fd, chunk.data(), chunk.size());
    if (n < 0) part.failed = true;
    if (n <= 0) break;
    // The first line feed at or past the middle ends the first part.
    const long long scan_from = std::clamp(half - 1 - at, 0LL, n);
    part.lines_before += static_cast<int>(line_feeds(chunk.data(), scan_from));
    const char* feed = std::find(chunk.data() + scan_from, chunk.data() + n, '\n');
    if (feed != chunk.data() + n) {
      part.offset = at + (feed - chunk.data()) + 1;
      ++part.lines_before;
      ::close(fd);
      return part;
    }
    at += n;
  }
  ::close(fd);
  part.offset = at;
  return part;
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

// The second part is found and read on a thread of its own while the first
// is read here; the first part's fault comes first.
parsed parse_in_two_parts(const std::string& path, int count, specaid::cfloat* r) {
  second_part part;
  parsed second;
  std::latch found(1);
  std::thread reader;
  try {
    reader = std::thread([&] {
      part = find_second_part(path);
      found.count_down();
      if (part.failed || part.lines_before >= count) return;
      try {
        second = parse_from(path, part.offset, part.lines_before, count - part.lines_before, r);
      } catch (...) {
        second.read_failed = true;
      }
    });
  } catch (const std::system_error&) {
    return parse_from(path, 0, 0, count, r);
  }
  found.wait();
  parsed first;
  if (!part.failed) first = parse_from(path, 0, 0, std::min(count, part.lines_before), r);
  reader.join();
  if (part.failed) return {{}, true};
  if (first.read_failed || first.outcome.result != records_outcome::ok) return first;
  return second;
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
