#include "instcor/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "instcor/run.h"
#include "posixio/failure.h"

namespace instcor {

namespace {

posixio::failure refuse(const std::string& path, const std::string& why) {
  return {"instcor: the lock file " + path + " " + why + "; remove it and run again", posixio::exit_status::failure,
          {}};
}

// Never follows a link at the name, never blocks on a planted pipe, and
// accepts only a regular file with one name, owned by the user running.
posixio::result<int> open_lock_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return refuse(path, errno == ELOOP ? "is a symbolic link" : "cannot be opened");
  struct stat st;
  const char* why = nullptr;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    why = "is not a plain file";
  else if (st.st_uid != ::geteuid())
    why = "belongs to another user";
  else if (st.st_nlink != 1)
    why = "has other names";
  if (why == nullptr) return fd;
  ::close(fd);
  return refuse(path, why);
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
  return std::string(dialogue_scratch_directory) + "instcor.lock." + std::string(user_from_environment().trimmed());
}

posixio::result<run_lock> lock_dialogue_scratch() {
  const posixio::result<int> opened = open_lock_file(lock_file_name());
  if (!opened.ok()) return opened.error();
  const int user_fd = *opened;
  lock_or_wait(user_fd, "instcor: another run of this user holds the scratch files; waiting for it to end");
  // A lock on the directory itself creates no file in it.
  const int directory_fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd >= 0)
    lock_or_wait(directory_fd, "instcor: another run works in this directory; waiting for it to end");
  return run_lock(user_fd, directory_fd);
}

}  // namespace instcor
