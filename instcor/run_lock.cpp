#include "instcor/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "instcor/run_settings.h"
#include "instcor/run.h"
#include "posixio/exit_status.h"

namespace instcor {

namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  posixio::end_run(posixio::exit_status::failure,
                   "instcor: the lock file " + path + " " + why + "; remove it and run again");
}

// Never follows a link at the name, never blocks on a planted pipe, and
// accepts only a regular file with one name, owned by the user running.
int open_lock_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == ELOOP) refuse(path, "is a symbolic link");
    refuse(path, "cannot be opened");
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) refuse(path, "is not a plain file");
  if (st.st_uid != ::geteuid()) refuse(path, "belongs to another user");
  if (st.st_nlink != 1) refuse(path, "has other names");
  return fd;
}

void lock_or_wait(int fd, const char* waiting_message) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
  std::fprintf(stderr, "%s\n", waiting_message);
  std::fflush(stderr);
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

}  // namespace

run_lock::run_lock(run_lock&& other) noexcept
    : user_fd_(other.user_fd_), directory_fd_(other.directory_fd_) {
  other.user_fd_ = -1;
  other.directory_fd_ = -1;
}

run_lock::~run_lock() {
  if (directory_fd_ >= 0) ::close(directory_fd_);
  if (user_fd_ >= 0) ::close(user_fd_);
}

std::string lock_file_name() {
  return settings().scratch_directory + "instcor.lock." + std::string(user_from_environment().trimmed());
}

run_lock lock_dialogue_scratch() {
  const int user_fd = open_lock_file(lock_file_name());
  lock_or_wait(user_fd, "instcor: another run of this user holds the scratch files; waiting for it to end");
  // A lock on the directory itself creates no file in it.
  const int directory_fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd >= 0)
    lock_or_wait(directory_fd, "instcor: another run works in this directory; waiting for it to end");
  return run_lock(user_fd, directory_fd);
}

}  // namespace instcor
