/*
 * Keeps one memfd open and refills it for each input, aborting when a call fails.
 */
#include "fuzz/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <span>

#include "posixio/file_io.h"

namespace fuzz {

memory_file::memory_file() : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
  if (fd_ < 0) std::abort();
}

std::string memory_file::fill(const std::uint8_t* data, std::size_t size) {
  // Truncation does not move the offset; without the seek, the next input would start after a gap
  // of zeros.
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) std::abort();
  const posixio::byte_span piece{data, size};
  if (!posixio::write_all(fd_, std::span(&piece, 1))) std::abort();
  return "/proc/self/fd/" + std::to_string(fd_);
}

}  // namespace fuzz
