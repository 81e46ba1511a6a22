#include "instcor/batch_guard.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "instcor/scratch_dir.h"

namespace instcor {

std::string batch_guard::make_scratch_dir(const std::function<std::string()>& make) {
  std::lock_guard lock(mutex_);
  std::string dir = make();
  if (!dir.empty()) dirs_.push_back(dir);
  return dir;
}

void batch_guard::scratch_dir_done(const std::string& dir) {
  std::lock_guard lock(mutex_);
  dirs_.erase(std::remove(dirs_.begin(), dirs_.end(), dir), dirs_.end());
}

void batch_guard::put_in_place(const std::function<void()>& step) {
  std::lock_guard lock(mutex_);
  step();
}

pid_t batch_guard::start_under_lock(const std::function<pid_t()>& start) {
  std::lock_guard lock(mutex_);
  const pid_t pid = start();
  if (pid > 0) children_.push_back(pid);
  return pid;
}

void batch_guard::ended(pid_t child, const std::function<void()>& reap) {
  {
    std::lock_guard lock(mutex_);
    reap();
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
  }
  child_ended_.notify_all();
}

void batch_guard::wait_for_a_slot() {
  std::unique_lock lock(mutex_);
  child_ended_.wait_for(lock, std::chrono::seconds(1));
}

void batch_guard::stop() {
  mutex_.lock();
  // Each program leads a process group: what it started goes with it.
  for (pid_t child : children_) ::kill(-child, SIGKILL);
  // A program still writing into its directory would keep it from going.
  for (pid_t child : children_) {
    siginfo_t info;
    while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
  }
  // A thread may still be writing into a directory as it is removed: the
  // removal is tried again until every directory is gone. One once gone
  // stays gone, for only mkdtemp under this lock makes one.
  for (int attempt = 0; attempt < 100 && !dirs_.empty(); ++attempt) {
    std::erase_if(dirs_, [](const std::string& dir) {
      remove_scratch_dir(dir);
      struct stat st;
      return ::lstat(dir.c_str(), &st) != 0;
    });
    if (!dirs_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace instcor
