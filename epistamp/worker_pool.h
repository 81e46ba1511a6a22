#pragma once
// A fixed set of threads that run the steps of a batch side by side: each
// call of run() hands out the indices 0..count-1 and returns when every
// step is done. Where no thread can be started, the caller runs them all.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace epistamp {

class worker_pool {
 public:
  explicit worker_pool(std::size_t workers);
  ~worker_pool();
  worker_pool(const worker_pool&) = delete;
  worker_pool& operator=(const worker_pool&) = delete;

  void run(std::size_t count, const std::function<void(std::size_t)>& step);

 private:
  void work();
  // Takes the next index of the current run; false when none is left.
  bool next_step(std::size_t& index, const std::function<void(std::size_t)>*& step);
  void step_done();

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable all_done_;
  const std::function<void(std::size_t)>* step_ = nullptr;
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  std::size_t unfinished_ = 0;
  bool closing_ = false;
};

}  // namespace epistamp
