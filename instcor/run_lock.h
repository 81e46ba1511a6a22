#pragma once
// The dialogue's scratch files in /tmp are named after the user, and its
// response spectrum files in the working directory after the response
// file, so two dialogue runs of one user, or two in one directory, would
// mix their files. A run therefore holds two exclusive locks for its whole
// length: one for the user, and one for the working directory. Both are
// taken on files in a directory only the user may write, so no other user
// can plant, take or hold them. A run that finds a lock held by another run
// says so in one line on the error stream and waits; a lock that cannot be
// taken at all (a file system without locks) is said once, and the run
// ends with exit status 1.
#include "posixio/failure.h"

namespace instcor {

class run_lock {
 public:
  run_lock(int user_fd, int directory_fd) : user_fd_(user_fd), directory_fd_(directory_fd) {}
  run_lock(const run_lock&) = delete;
  run_lock& operator=(const run_lock&) = delete;
  run_lock(run_lock&& other) noexcept;
  ~run_lock();

 private:
  int user_fd_;
  int directory_fd_;
};

// The lock directory is $XDG_RUNTIME_DIR when that is a directory of the
// user's own with mode 0700, else "/tmp/instcor-" + the user id, made with
// mode 0700 when missing; a directory there that is a link, not the user's
// own or not of mode 0700 is refused. In it, "instcor-UID.lock" locks the
// user's runs and "instcor-UID-DEVICE-INODE.lock" the runs in the working
// directory of that device and inode.
// Takes both locks, waiting as long as another run holds one. A lock file
// that is not a plain file of the user's own, a refused directory or a lock
// that cannot be taken is a failure (exit status 1), before anything is
// written.
posixio::result<run_lock> lock_dialogue_scratch();

}  // namespace instcor
