/*
 * Threads wait under one mutex for a batch, take its indices one at a time and run the steps with
 * the mutex released. The counters and the step pointer are shared, so next_step and step_done
 * must be called with the mutex held.
 */
#include "epistamp/worker_pool.h"

#include <system_error>

namespace epistamp {

worker_pool::worker_pool(std::size_t workers) {
  try {
    for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for; with none, run() works alone.
  }
}

worker_pool::~worker_pool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool worker_pool::next_step(std::size_t& index, const std::function<void(std::size_t)>*& step) {
  if (step_ == nullptr || next_ >= count_) return false;
  index = next_++;
  step = step_;
  return true;
}

void worker_pool::step_done() {
  if (--unfinished_ == 0) all_done_.notify_all();
}

void worker_pool::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    std::size_t index = 0;
    const std::function<void(std::size_t)>* step = nullptr;
    // The condition itself takes an index, so a thread that wakes too late for one goes back to
    // waiting.
    work_ready_.wait(lock, [&] { return closing_ || next_step(index, step); });
    // No step was taken, so the wait ended because the pool is closing.
    if (step == nullptr) return;
    lock.unlock();
    (*step)(index);
    lock.lock();
    step_done();
  }
}

void worker_pool::run(std::size_t count, const std::function<void(std::size_t)>& step) {
  if (count == 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  step_ = &step;
  count_ = count;
  next_ = 0;
  unfinished_ = count;
  work_ready_.notify_all();
  // The caller takes steps too, so that a pool without threads still runs.
  std::size_t index = 0;
  const std::function<void(std::size_t)>* mine = nullptr;
  while (next_step(index, mine)) {
    lock.unlock();
    (*mine)(index);
    lock.lock();
    step_done();
  }
  // Other threads may still be inside the caller's step, which step_ only points to, so returning
  // earlier could leave them with a dangling pointer.
  all_done_.wait(lock, [this] { return unfinished_ == 0; });
  step_ = nullptr;
}

}  // namespace epistamp
