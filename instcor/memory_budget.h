#pragma once
// The memory the traces in work may take at once: a trace is admitted only
// while the working sets of those in flight, its own included, fit the
// budget; one that alone exceeds it is refused.
#include <condition_variable>
#include <mutex>

namespace instcor {

class memory_budget {
 public:
  explicit memory_budget(long long bytes) : total_(bytes) {}

  bool fits_alone(long long bytes) const { return bytes <= total_; }
  // Waits until the bytes fit beside those in flight; bytes must fit alone.
  void take(long long bytes);
  void give_back(long long bytes);

 private:
  const long long total_;
  long long in_use_ = 0;
  std::mutex mutex_;
  std::condition_variable freed_;
};

// Half of the memory available now (MemAvailable), or of the free memory
// when the kernel does not say.
long long default_memory_budget();

}  // namespace instcor
