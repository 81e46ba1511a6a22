#include "instcor/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "posixio/exit_status.h"

namespace instcor {

namespace {

constexpr mode_t only_the_user = 0700;

[[noreturn]] void refuse_directory(const std::string& path, const std::string& why) {
  posixio::end_run(posixio::exit_status::failure,
                   "instcor: cannot lock the run: the lock directory " + path + " " + why);
}

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  posixio::end_run(posixio::exit_status::failure,
                   "instcor: the lock file " + path + " " + why + "; remove it and run again");
}

[[noreturn]] void cannot_take(const std::string& path, int error) {
  posixio::end_run(posixio::exit_status::failure,
                   "instcor: the lock file " + path + " cannot be locked: " + std::strerror(error));
}

std::string user_id() { return std::to_string(::geteuid()); }

bool only_the_users(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == only_the_user;
}

// The directory itself, never a link at its name.
int open_directory(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// $XDG_RUNTIME_DIR, open, when it is the user's alone; -1 otherwise.
int runtime_directory(std::string& path) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return -1;
  const int fd = open_directory(runtime);
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && only_the_users(st)) {
    path = runtime;
    return fd;
  }
  if (fd >= 0) ::close(fd);
  return -1;
}

std::string why_unusable(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return "is not a directory";
  if (st.st_uid != ::geteuid()) return "belongs to another user";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return std::string("has mode ") + mode + ", not 0700";
}

// "/tmp/instcor-UID", made when missing, open.
int directory_under_tmp(std::string& path) {
  path = "/tmp/instcor-" + user_id();
  const bool made = ::mkdir(path.c_str(), only_the_user) == 0;
  if (!made && errno != EEXIST)
    refuse_directory(path, std::string("cannot be made: ") + std::strerror(errno));
  // A umask may have taken more than the group's and others' bits; no other
  // user can put anything else at the name of a directory just made in /tmp.
  if (made) ::chmod(path.c_str(), only_the_user);
  const int fd = open_directory(path);
  if (fd < 0) {
    const int error = errno;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !only_the_users(st)) refuse_directory(path, why_unusable(st));
    refuse_directory(path, std::string("cannot be opened: ") + std::strerror(error));
  }
  struct stat st;
  if (::fstat(fd, &st) != 0)
    refuse_directory(path, std::string("cannot be examined: ") + std::strerror(errno));
  if (!only_the_users(st)) refuse_directory(path, why_unusable(st));
  return fd;
}

int open_lock_directory(std::string& path) {
  const int runtime = runtime_directory(path);
  return runtime >= 0 ? runtime : directory_under_tmp(path);
}

// Never follows a link at the name, never blocks on a pipe, and accepts
// only a regular file with one name, owned by the user running.
int open_lock_file(int directory_fd, const std::string& directory, const std::string& name) {
  const std::string path = directory + "/" + name;
  const int fd =
      ::openat(directory_fd, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == ELOOP) refuse(path, "is a symbolic link");
    refuse(path, std::string("cannot be opened (") + std::strerror(errno) + ")");
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) refuse(path, "is not a plain file");
  if (st.st_uid != ::geteuid()) refuse(path, "belongs to another user");
  if (st.st_nlink != 1) refuse(path, "has other names");
  return fd;
}

// 0, or why the lock could not be had.
int lock_error(int fd, int operation) {
  while (::flock(fd, operation) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

// Waits only while another run holds the lock; any other failure ends the run.
void lock_or_wait(int fd, const std::string& path, const char* waiting_message) {
  const int error = lock_error(fd, LOCK_EX | LOCK_NB);
  if (error == 0) return;
  if (error != EWOULDBLOCK) cannot_take(path, error);
  std::fprintf(stderr, "%s\n", waiting_message);
  std::fflush(stderr);
  if (const int later = lock_error(fd, LOCK_EX)) cannot_take(path, later);
}

std::string working_directory_lock_name() {
  struct stat st;
  if (::stat(".", &st) != 0)
    posixio::end_run(
        posixio::exit_status::failure,
        std::string("instcor: the working directory cannot be examined: ") + std::strerror(errno));
  return "instcor-" + user_id() + "-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + ".lock";
}

}  // namespace

run_lock::run_lock(run_lock&& other) noexcept : user_fd_(other.user_fd_), directory_fd_(other.directory_fd_) {
  other.user_fd_ = -1;
  other.directory_fd_ = -1;
}

run_lock::~run_lock() {
  if (directory_fd_ >= 0) ::close(directory_fd_);
  if (user_fd_ >= 0) ::close(user_fd_);
}

run_lock lock_dialogue_scratch() {
  std::string directory;
  const int directory_fd = open_lock_directory(directory);
  const std::string user_name = "instcor-" + user_id() + ".lock";
  const int user_fd = open_lock_file(directory_fd, directory, user_name);
  lock_or_wait(user_fd, directory + "/" + user_name,
               "instcor: another run of this user holds the scratch files; waiting for it to end");
  const std::string here_name = working_directory_lock_name();
  const int here_fd = open_lock_file(directory_fd, directory, here_name);
  ::close(directory_fd);
  lock_or_wait(here_fd, directory + "/" + here_name,
               "instcor: another run works in this directory; waiting for it to end");
  return run_lock(user_fd, here_fd);
}

}  // namespace instcor
