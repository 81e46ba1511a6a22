#include "epistamp/run_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace epistamp {

int open_log() { return ::open(log_name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666); }

bool append_to_log(int fd, std::string_view text) {
  ssize_t n;
  do {
    n = ::write(fd, text.data(), text.size());
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(text.size());
}

}  // namespace epistamp
