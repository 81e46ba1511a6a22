#pragma once
// Opening a trace file and reading its sections: the one reader under the
// core's read_trace and read_header and the facade's rsac1.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "traceio/header.h"

namespace traceio::detail {

// The words of a header as the file layer moves them.
struct header_storage {
  static std::array<std::uint32_t, traceio::header_words>& of(header& h) { return h.words_; }
  static const std::array<std::uint32_t, traceio::header_words>& of(const header& h) { return h.words_; }
};

struct opened_trace {
  int fd = -1;
  traceio::header header;  // machine byte order
  bool swapped = false;    // the file is in the other byte order
  bool size_known = false;  // a regular file, whose size has been checked against NPTS
  opened_trace() = default;
  opened_trace(const opened_trace&) = delete;
  opened_trace& operator=(const opened_trace&) = delete;
  ~opened_trace() {
    if (fd >= 0) ::close(fd);
  }
};

// Swaps the byte order of each 4-byte word in place.
void swap_words(void* words, std::size_t count);

// Opens the file and reads its header; the file is left positioned at the
// first sample. Returns 0 or an error number (108, 1317, 1380, 1381).
int open_trace(const std::string& path, opened_trace& trace);

// Reads the next count samples into `into`, in machine byte order. Returns
// 0, 1380 (the file ends first) or 108 (a read error).
int read_samples(opened_trace& trace, float* into, std::size_t count);

// Reads the next count samples into a section of their own. From a file of
// checked size the section is sized at once; from a pipe or device, whose
// header may promise far more than ever arrives, it grows a bounded chunk
// at a time, as the samples come. Errors as read_samples.
int read_section(opened_trace& trace, std::vector<float>& section, std::size_t count);

}  // namespace traceio::detail
