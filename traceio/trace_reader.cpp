/*
 * Opens a trace, checks its header and delivers header and samples in machine byte order.
 * open_trace has to come first: it settles swapped and size_known, which the section reads depend
 * on, and leaves the descriptor at the first sample, from where they go on in file order.
 */
#include "traceio/detail/trace_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "posixio/file_io.h"
#include "traceio/errors.h"
#include "traceio/trace.h"

namespace traceio::detail {
namespace {

bool is_known_version(std::uint32_t w) {
  auto version = static_cast<std::int32_t>(w);
  return version >= 1 && version <= 6;
}

// The size in bytes a file with this header must have at least, or -1 when
// NPTS makes no sense.
long long needed_size(const header& h) {
  std::int64_t npts = h.integer(field::NPTS);
  std::int64_t sections = data_sections(h);
  if (npts < 0) return -1;
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  // Divides the limit rather than multiplying npts, so the test itself cannot overflow. NPTS 1000
  // with two sections needs header_bytes + 8000.
  if (npts > (largest - header_bytes) / (4 * sections)) return -1;
  return header_bytes + npts * 4 * sections;
}

}  // namespace

void swap_words(void* words, std::size_t count) {
  auto* bytes = static_cast<unsigned char*>(words);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t w;
    // memcpy lets the words be floats or integers at any alignment without breaking the aliasing
    // rules.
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

  auto& words = header_storage::of(trace.header);
  long long got = posixio::read_fully(trace.fd, words.data(), header_bytes);
  if (got < 0) return err_no_such_file;
  if (got < header_bytes) return err_short_file;

  const auto version = static_cast<std::size_t>(word_of(field::NVHDR));
  // No word can pass in both orders: a version 6 read in the wrong order is 100663296. The header
  // is swapped before needed_size, which needs NPTS in machine order.
  if (!is_known_version(words[version])) {
    if (!is_known_version(__builtin_bswap32(words[version]))) return err_not_sac;
    trace.swapped = true;
    swap_words(words.data(), number_words);
  }
  long long needed = needed_size(trace.header);
  if (needed < 0) return err_bad_npts;
  trace.size_known = S_ISREG(st.st_mode);
  // A longer file is accepted. Without a regular file there is no size to compare, and a shortage
  // shows only when the samples are read.
  if (trace.size_known && st.st_size < needed) return err_short_file;
  return 0;
}

int read_samples(opened_trace& trace, float* into, std::size_t count) {
  const std::size_t bytes = count * 4;
  long long got = posixio::read_fully(trace.fd, into, bytes);
  if (got < 0) return err_no_such_file;
  if (static_cast<std::size_t>(got) < bytes) return err_short_file;
  if (trace.swapped) swap_words(into, count);
  return 0;
}

int read_section(opened_trace& trace, std::vector<float>& section, std::size_t count) {
  // A known size has been checked against NPTS, so the whole section can be allocated at once.
  if (trace.size_known) {
    section.resize(count);
    return read_samples(trace, section.data(), count);
  }
  constexpr std::size_t chunk = std::size_t{1} << 20;  // samples, 4 MB
  section.clear();
  // Each round adds at most one chunk after the last one has arrived, so a short stream with a
  // huge NPTS fails before memory for all of it is taken. A count of 2500000 is read as 1048576,
  // 1048576 and 402848.
  while (section.size() < count) {
    const std::size_t done = section.size();
    const std::size_t next = std::min(chunk, count - done);
    section.resize(done + next);
    int nerr = read_samples(trace, section.data() + done, next);
    if (nerr != 0) return nerr;
  }
  return 0;
}

}  // namespace traceio::detail
