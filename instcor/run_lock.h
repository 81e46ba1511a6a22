#pragma once
// The dialogue's scratch files in /tmp are named after the user, and its
// response spectrum files in the working directory after the response
// file, so two dialogue runs of one user, or two runs in one directory,
// would mix their files. A run therefore holds two exclusive locks for its
// whole length: one per user, on a lock file beside the scratch files, and
// one on the working directory itself. A run that finds a lock taken says so
// in one line on the error stream and waits.
#include <string>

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

// The lock file of a user: "instcor.lock." + the user, in the scratch directory.
std::string lock_file_name();

// Takes both locks, waiting as long as needed. A lock file that is not a
// plain file of the user's own (a link planted under its name, say) is a
// failure, before anything is written.
posixio::result<run_lock> lock_dialogue_scratch();

}  // namespace instcor
