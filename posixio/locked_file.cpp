#include "posixio/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace posixio {
namespace {

int lock_exclusively(int fd) {
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

locked_file::~locked_file() { release(); }

locked_file& locked_file::operator=(locked_file&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void locked_file::release() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the last descriptor of the open file
  fd_ = -1;
}

int locked_file::open(const std::string& path) {
  release();
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat opened;
    if (::fstat(fd, &opened) != 0) {
      const int error = errno;
      ::close(fd);
      return error;
    }
    if (!S_ISREG(opened.st_mode)) {
      ::close(fd);
      return S_ISDIR(opened.st_mode) ? EISDIR : not_a_regular_file;
    }
    if (const int error = lock_exclusively(fd); error != 0) {
      ::close(fd);
      return error;
    }
    struct stat now;
    if (::stat(path.c_str(), &now) == 0 && same_file(opened, now)) {
      fd_ = fd;
      return 0;
    }
    ::close(fd);  // replaced while we waited: take the new file
  }
}

}  // namespace posixio
