#pragma once
// Where the outside programs of a batch are recorded while they run, so
// that an interrupted batch can end them. A program is started inside
// start_under_lock(), so none can start once the batch has begun to stop;
// each leads a process group of its own.
#include <sys/types.h>

#include <functional>

namespace instcor {

class child_registry {
 public:
  virtual ~child_registry() = default;
  // Runs start (which returns the child's pid, or -1) under the registry's
  // lock and records the child; returns what start returned. Never returns
  // once the batch is stopping.
  virtual pid_t start_under_lock(const std::function<pid_t()>& start) = 0;
  // The child has ended and is not reaped yet: reap runs under the lock,
  // so that a pid on record is never one the system may have reused.
  virtual void ended(pid_t child, const std::function<void()>& reap) = 0;
  // Waits a little for one of the batch's programs to end, before a start
  // that the system refused for want of processes is tried again.
  virtual void wait_for_a_slot() = 0;
};

}  // namespace instcor
