#include "instcor/batch_guard.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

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
  for (pid_t child : children_) ::kill(child, SIGKILL);
  // A program still writing into its directory would keep it from going.
  for (pid_t child : children_) {
    siginfo_t info;
    while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
  }
  for (const std::string& dir : dirs_) remove_scratch_dir(dir);
}

}  // namespace instcor
