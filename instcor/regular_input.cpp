#include "instcor/regular_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace instcor {

// A name that is no regular file is not even opened (opening a device may
// do something); the file opened is checked again, for the name may have
// changed in between.
regular_input::regular_input(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    seen_ = true;
    return;
  }
  fd_ = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  seen_ = fd_ >= 0;
  regular_ = fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

regular_input::~regular_input() {
  if (fd_ >= 0) ::close(fd_);
}

std::string regular_input::path() const { return "/proc/self/fd/" + std::to_string(fd_); }

}  // namespace instcor
