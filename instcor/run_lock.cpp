/*
 * Serialises runs with two flock locks held on open files. lock_dialogue_scratch opens a directory
 * checked to be the user's own, takes the user's lock and then the working directory's in it, and
 * hands both descriptors to a run_lock, whose destructor closes them. Checks are made on open
 * descriptors, so what was examined is what is used. The lock files are left in place: were one
 * removed, a waiting run and a new one could lock different files of the same name.
 */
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

namespace instcor {

namespace {

constexpr mode_t only_the_user = 0700;

posixio::failure failed(std::string line) { return {std::move(line), posixio::exit_status::failure, {}}; }

posixio::failure refuse_directory(const std::string& path, const std::string& why) {
  return failed("instcor: cannot lock the run: the lock directory " + path + " " + why);
}

posixio::failure refuse(const std::string& path, const std::string& why) {
  return failed("instcor: the lock file " + path + " " + why + "; remove it and run again");
}

posixio::failure cannot_take(const std::string& path, int error) {
  return failed("instcor: the lock file " + path + " cannot be locked: " + std::strerror(error));
}

std::string user_id() { return std::to_string(::geteuid()); }

// The mask leaves out the set-id and sticky bits: 02700 passes, 0750 does not.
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
  // Opened before it is examined, so the check holds for this very directory even if the name
  // changes meanwhile. A failure here is no error: the caller turns to /tmp.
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
posixio::result<int> directory_under_tmp(std::string& path) {
  path = "/tmp/instcor-" + user_id();
  const bool made = ::mkdir(path.c_str(), only_the_user) == 0;
  // An existing directory is accepted for now; it must still pass the checks below.
  if (!made && errno != EEXIST) return refuse_directory(path, std::string("cannot be made: ") + std::strerror(errno));
  // A umask may have taken more than the group's and others' bits; no other
  // user can put anything else at the name of a directory just made in /tmp.
  if (made) ::chmod(path.c_str(), only_the_user);
  const int fd = open_directory(path);
  if (fd < 0) {
    // Kept because lstat below may overwrite errno.
    const int error = errno;
    struct stat st;
    // lstat looks at the name itself, so a link that O_NOFOLLOW turned away is reported as a link.
    if (::lstat(path.c_str(), &st) == 0 && !only_the_users(st)) return refuse_directory(path, why_unusable(st));
    return refuse_directory(path, std::string("cannot be opened: ") + std::strerror(error));
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return refuse_directory(path, std::string("cannot be examined: ") + std::strerror(error));
  }
  if (!only_the_users(st)) {
    ::close(fd);
    return refuse_directory(path, why_unusable(st));
  }
  return fd;
}

posixio::result<int> open_lock_directory(std::string& path) {
  const int runtime = runtime_directory(path);
  if (runtime >= 0) return runtime;
  return directory_under_tmp(path);
}

// Never follows a link at the name, never blocks on a pipe, and accepts
// only a regular file with one name, owned by the user running.
posixio::result<int> open_lock_file(int directory_fd, const std::string& directory, const std::string& name) {
  const std::string path = directory + "/" + name;
  // Opened relative to the checked directory, so a change of its path cannot lead elsewhere.
  const int fd =
      ::openat(directory_fd, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    // ELOOP is how O_NOFOLLOW reports a link as the last component.
    if (errno == ELOOP) return refuse(path, "is a symbolic link");
    return refuse(path, std::string("cannot be opened (") + std::strerror(errno) + ")");
  }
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

// 0, or why the lock could not be had.
int lock_error(int fd, int operation) {
  // A signal that interrupts the wait starts it again; errno is read before another call can
  // change it.
  while (::flock(fd, operation) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

// Waits only while another run holds the lock; any other failure ends the run.
posixio::status lock_or_wait(int fd, const std::string& path, const char* waiting_message) {
  // Tried without blocking first, so the message appears only when there is a wait. EWOULDBLOCK
  // means another open of the file holds the lock.
  const int error = lock_error(fd, LOCK_EX | LOCK_NB);
  if (error == 0) return posixio::done{};
  if (error != EWOULDBLOCK) return cannot_take(path, error);
  std::fprintf(stderr, "%s\n", waiting_message);
  std::fflush(stderr);
  if (const int later = lock_error(fd, LOCK_EX)) return cannot_take(path, later);
  return posixio::done{};
}

posixio::result<std::string> working_directory_lock_name() {
  struct stat st;
  if (::stat(".", &st) != 0)
    return failed(std::string("instcor: the working directory cannot be examined: ") + std::strerror(errno));
  // Device and inode identify the directory whatever path led to it: user 1000 on device 2049,
  // inode 77 gives "instcor-1000-2049-77.lock".
  return "instcor-" + user_id() + "-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + ".lock";
}

// One of the two locks, taken on a file in the open lock directory.
posixio::result<int> take_lock(int directory_fd, const std::string& directory, const std::string& name,
                               const char* waiting_message) {
  // On success the caller owns the descriptor, and closing it gives up the lock.
  const posixio::result<int> fd = open_lock_file(directory_fd, directory, name);
  if (!fd.ok()) return fd;
  if (auto locked = lock_or_wait(*fd, directory + "/" + name, waiting_message); !locked.ok()) {
    ::close(*fd);
    return locked.error();
  }
  return fd;
}

}  // namespace

// The source is left with -1 in both, so its destructor closes nothing and the locks pass on
// unbroken.
run_lock::run_lock(run_lock&& other) noexcept : user_fd_(other.user_fd_), directory_fd_(other.directory_fd_) {
  other.user_fd_ = -1;
  other.directory_fd_ = -1;
}

run_lock::~run_lock() {
  if (directory_fd_ >= 0) ::close(directory_fd_);
  if (user_fd_ >= 0) ::close(user_fd_);
}

posixio::result<run_lock> lock_dialogue_scratch() {
  std::string directory;
  const posixio::result<int> directory_fd = open_lock_directory(directory);
  if (!directory_fd.ok()) return directory_fd.error();
  // The user's lock comes first and is kept while waiting for the second; the fixed order keeps
  // two runs from waiting for each other.
  const posixio::result<int> user_fd =
      take_lock(*directory_fd, directory, "instcor-" + user_id() + ".lock",
                "instcor: another run of this user holds the scratch files; waiting for it to end");
  if (!user_fd.ok()) {
    ::close(*directory_fd);
    return user_fd.error();
  }
  const posixio::result<std::string> here_name = working_directory_lock_name();
  // The directory descriptor is needed only to open the lock files; the locks stay with the files'
  // own descriptors once it is closed.
  const posixio::result<int> here_fd =
      here_name.ok() ? take_lock(*directory_fd, directory, *here_name,
                                 "instcor: another run works in this directory; waiting for it to end")
                     : posixio::result<int>(here_name.error());
  ::close(*directory_fd);
  if (!here_fd.ok()) {
    ::close(*user_fd);
    return here_fd.error();
  }
  return run_lock(*user_fd, *here_fd);
}

}  // namespace instcor
