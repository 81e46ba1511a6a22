#include "posixio/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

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

// The files this process holds locked. A second lock of one of them from
// within the process would wait for ever on the first, so it fails at once.
std::mutex held_mutex;
std::set<std::pair<dev_t, ino_t>> held;

bool hold(const struct stat& st) {
  const std::lock_guard<std::mutex> lock(held_mutex);
  return held.insert({st.st_dev, st.st_ino}).second;
}

void let_go(dev_t device, ino_t inode) {
  const std::lock_guard<std::mutex> lock(held_mutex);
  held.erase({device, inode});
}

}  // namespace

locked_file::~locked_file() { release(); }

locked_file& locked_file::operator=(locked_file&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    device_ = other.device_;
    inode_ = other.inode_;
    other.fd_ = -1;
  }
  return *this;
}

void locked_file::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // the lock goes with the last descriptor of the open file
  let_go(device_, inode_);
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
    if (!hold(opened)) {
      ::close(fd);
      return EDEADLK;
    }
    if (const int error = lock_exclusively(fd); error != 0) {
      ::close(fd);
      let_go(opened.st_dev, opened.st_ino);
      return error;
    }
    struct stat now;
    if (::stat(path.c_str(), &now) == 0 && same_file(opened, now)) {
      fd_ = fd;
      device_ = opened.st_dev;
      inode_ = opened.st_ino;
      return 0;
    }
    ::close(fd);  // replaced while we waited: take the new file
    let_go(opened.st_dev, opened.st_ino);
  }
}

}  // namespace posixio
