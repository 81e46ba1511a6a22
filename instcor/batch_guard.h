#pragma once
// What an interrupted batch has to undo, and the one lock that orders it
// against the work: the scratch directories in use and the outside
// programs running are added under it, and outputs are put in place under
// it. Once an interrupt is taken (stop()), the lock is never given back:
// no directory is made, no program started and no output put in place
// after that, so the clean-up finds everything there is.
#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "instcor/child_registry.h"

namespace instcor {

class batch_guard final : public child_registry {
 public:
  // Runs make (which returns a directory, or empty) under the lock and
  // records the directory it made.
  std::string make_scratch_dir(const std::function<std::string()>& make);
  // The directory has been removed, or is kept.
  void scratch_dir_done(const std::string& dir);
  // Runs step under the lock: for putting outputs in place.
  void put_in_place(const std::function<void()>& step);

  pid_t start_under_lock(const std::function<pid_t()>& start) override;
  void ended(pid_t child, const std::function<void()>& reap) override;
  void wait_for_a_slot() override;

  // Takes the lock for good, ends the programs and removes the directories.
  // Waits for the programs to die; their own threads reap them.
  void stop();

 private:
  std::mutex mutex_;
  std::condition_variable child_ended_;
  std::vector<std::string> dirs_;
  std::vector<pid_t> children_;
};

}  // namespace instcor
