/*
 * Repeats writev and read until a transfer is complete, going on after signals; the text form of
 * write_all and read_file are built on these two loops.
 */
#include "posixio/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace posixio {

bool write_all(int fd, std::span<const byte_span> pieces) {
  std::vector<iovec> left;
  // Empty pieces are left out: a writev of nothing but them would return 0, which the loop takes
  // for a failure.
  for (const byte_span& piece : pieces)
    if (piece.size > 0) left.push_back({const_cast<void*>(piece.data), piece.size});
  std::size_t first = 0;
  while (first < left.size()) {
    // writev refuses more than IOV_MAX pieces in one call.
    std::size_t batch = std::min<std::size_t>(left.size() - first, IOV_MAX);
    ssize_t n = ::writev(fd, left.data() + first, static_cast<int>(batch));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // With pieces of 10 and 20 bytes and n = 15, the first is passed and done falls to 5; the
    // second then starts 5 bytes further on with 15 left.
    auto done = static_cast<std::size_t>(n);
    while (first < left.size() && done >= left[first].iov_len) done -= left[first++].iov_len;
    if (first < left.size()) {
      left[first].iov_base = static_cast<char*>(left[first].iov_base) + done;
      left[first].iov_len -= done;
    }
  }
  return true;
}

bool write_all(int fd, std::string_view text) {
  const byte_span piece{text.data(), text.size()};
  return write_all(fd, std::span(&piece, 1));
}

long long read_fully(int fd, void* into, std::size_t size) {
  auto* at = static_cast<char*>(into);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, at + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

bool read_file(const std::string& path, std::string& content) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  content.clear();
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  long long n;
  while ((n = read_fully(fd, buffer, sizeof buffer)) > 0) {
    content.append(buffer, static_cast<std::size_t>(n));
    // A short block means the end of the file was met; n stays positive, so the result is true.
    if (static_cast<std::size_t>(n) < sizeof buffer) break;
  }
  ::close(fd);
  return n >= 0;
}

}  // namespace posixio
