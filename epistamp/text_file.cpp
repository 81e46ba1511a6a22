/*
 * Reads a file piece by piece from its descriptor into a string it empties first; a read error
 * gives false but leaves the text read so far.
 */
#include "epistamp/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace epistamp {

bool read_text_file(const char* path, std::string& text) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text.clear();
  char buffer[4096];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before data came, so it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

}  // namespace epistamp
