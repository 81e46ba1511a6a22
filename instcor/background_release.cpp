#include "instcor/background_release.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace instcor {

background_release::~background_release() {
  release();
  for (std::thread& t : closers_) t.join();
}

void background_release::release() {
  if (releasing_) return;
  releasing_ = true;
  release_.set_value();
}

int background_release::remove(const std::string& path) {
  // Held open, the file outlives its name; a link, a pipe or a device is
  // not opened or waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  const int removed = ::unlink(path.c_str());
  const int reason = errno;
  if (fd < 0) {
    errno = reason;
    return removed;
  }
  if (removed != 0) {
    ::close(fd);
  } else {
    try {
      closers_.emplace_back([fd, released = released_] {
        released.wait();
        ::close(fd);
      });
    } catch (const std::system_error&) {
      ::close(fd);
    }
  }
  errno = reason;
  return removed;
}

}  // namespace instcor
