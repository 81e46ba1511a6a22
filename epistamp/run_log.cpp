#include "epistamp/run_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "posixio/file_io.h"

namespace epistamp {
namespace {

// An exclusive lock of the whole file while it lives.
class log_lock {
 public:
  explicit log_lock(int fd) : fd_(fd) {
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~log_lock() { ::flock(fd_, LOCK_UN); }
  log_lock(const log_lock&) = delete;
  log_lock& operator=(const log_lock&) = delete;

 private:
  int fd_;
};

}  // namespace

int open_log() {
  // A link planted at the name would send the run's lines elsewhere.
  const int fd = ::open(log_name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  return fd >= 0 ? fd : -errno;
}

bool append_to_log(int fd, std::string_view text) {
  const log_lock whole_piece(fd);
  return posixio::write_all(fd, text);
}

void log_text(int fd, std::string_view text) {
  if (append_to_log(fd, text)) return;
  posixio::write_all(2, std::string("epistamp: cannot write to \"") + log_name + "\"\n");
}

}  // namespace epistamp
