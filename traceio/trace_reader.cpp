#include "traceio/trace_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "traceio/header_access.h"
#include "traceio/read_header.h"
#include "traceio/sac.h"

namespace traceio::detail {
namespace {

bool is_known_version(std::uint32_t w) {
  auto version = static_cast<std::int32_t>(w);
  return version >= 1 && version <= 6;
}

// The size in bytes a file with this header must have at least, or -1 when
// NPTS makes no sense.
long long needed_size(const header& h) {
  std::int64_t npts = int_word(h, word::NPTS);
  std::int64_t sections = data_sections(h);
  if (npts < 0) return -1;
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  if (npts > (largest - header_bytes) / (4 * sections)) return -1;
  return header_bytes + npts * 4 * sections;
}

}  // namespace

long long read_fully(int fd, void* into, std::size_t size) {
  auto* at = static_cast<char*>(into);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, at + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

void swap_words(void* words, std::size_t count) {
  auto* bytes = static_cast<unsigned char*>(words);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t w;
    std::memcpy(&w, bytes + 4 * i, 4);
    w = __builtin_bswap32(w);
    std::memcpy(bytes + 4 * i, &w, 4);
  }
}

int open_trace(const std::string& path, opened_trace& trace) {
  trace.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (trace.fd < 0) return err_no_such_file;
  struct stat st;
  if (::fstat(trace.fd, &st) != 0 || S_ISDIR(st.st_mode)) return err_no_such_file;

  long long got = read_fully(trace.fd, trace.h.words.data(), header_bytes);
  if (got < 0) return err_no_such_file;
  if (got < header_bytes) return err_short_file;

  if (!is_known_version(trace.h.words[word::NVHDR])) {
    if (!is_known_version(__builtin_bswap32(trace.h.words[word::NVHDR]))) return err_not_sac;
    trace.swapped = true;
    swap_words(trace.h.words.data(), number_words);
  }
  long long needed = needed_size(trace.h);
  if (needed < 0) return err_bad_npts;
  if (S_ISREG(st.st_mode) && st.st_size < needed) return err_short_file;
  return 0;
}

}  // namespace traceio::detail

namespace traceio {

void read_header(std::string_view name, header& h, int& nerr) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  detail::opened_trace trace;
  nerr = detail::open_trace(std::string(name), trace);
  if (nerr == 0) h = trace.h;
}

void read_header_and_samples(std::string_view name, header& h, std::vector<float>& samples,
                             int& nerr) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  detail::opened_trace trace;
  nerr = detail::open_trace(std::string(name), trace);
  if (nerr != 0) return;
  auto count = static_cast<std::size_t>(static_cast<std::int32_t>(trace.h.words[detail::word::NPTS]));
  samples.resize(count);
  long long bytes = static_cast<long long>(count) * 4;
  if (detail::read_fully(trace.fd, samples.data(), count * 4) != bytes) {
    nerr = err_short_file;
    return;
  }
  if (trace.swapped) detail::swap_words(samples.data(), count);
  h = trace.h;
}

}  // namespace traceio
