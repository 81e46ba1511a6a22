#pragma once
// A regular file in memory (memfd), refilled for each input and named
// through /proc so that readers which take a path open it as they would a
// file on disk.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

class memory_file {
 public:
  memory_file();
  // Replaces the content; returns the name to open.
  std::string fill(const std::uint8_t* data, std::size_t size);

 private:
  int fd_;
};

}  // namespace fuzz
