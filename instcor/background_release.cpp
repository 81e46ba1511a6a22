#include "instcor/background_release.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace instcor {

// A program started while a file is held has a copy of its descriptor,
// closed by its exec; were that the last one, the program would give the
// file back before it could start. So the files are held until the
// programs of this part have run, and given back while the rest of the run
// leaves a processor idle.
background_release::~background_release() {
  release_.set_value();
  for (std::thread& t : closers_) t.detach();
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
