#pragma once
// Opening a trace file and checking its header, shared by the reading of a
// whole trace and of its header only.
#include <unistd.h>

#include <cstddef>
#include <string>

#include "traceio/header_fields.h"

namespace traceio::detail {

struct opened_trace {
  int fd = -1;
  header h{};            // machine byte order
  bool swapped = false;  // the file is in the other byte order
  opened_trace() = default;
  opened_trace(const opened_trace&) = delete;
  opened_trace& operator=(const opened_trace&) = delete;
  ~opened_trace() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens the file and reads its header; the file is left positioned at the
// first sample. Returns 0 or an error number (108, 1317, 1380, 1381).
int open_trace(const std::string& path, opened_trace& trace);

// Reads up to size bytes; the number read (less at the end of the file),
// or -1 on a read error.
long long read_fully(int fd, void* into, std::size_t size);

// Swaps the byte order of each 4-byte word in place.
void swap_words(void* words, std::size_t count);

}  // namespace traceio::detail
