#pragma once
// Whole reads and writes on file descriptors: a write goes on after an
// interrupted or short write until everything is out, a read until the end
// of the file.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace posixio {

// Bytes to be written, one piece of a longer content.
struct byte_span {
  const void* data;
  std::size_t size;
};

// Writes the pieces one after the other; false when a write fails.
bool write_all(int fd, std::span<const byte_span> pieces);
bool write_all(int fd, std::string_view text);

// Reads up to size bytes; the number read (less at the end of the file), or
// -1 on a read error.
long long read_fully(int fd, void* into, std::size_t size);

// The whole content of a file; false when it cannot be opened or read.
bool read_file(const std::string& path, std::string& content);

}  // namespace posixio
