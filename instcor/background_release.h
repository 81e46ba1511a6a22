#pragma once
// Files removed while a run goes on: a large file's blocks and cached pages
// are given back when its last descriptor closes, which then happens on a
// thread of its own instead of holding up the run, once the part of the
// run that removed them is over.
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace instcor {

class background_release {
 public:
  background_release() : released_(release_.get_future().share()) {}
  // The files are given back from here on, while the run goes on.
  ~background_release();
  background_release(const background_release&) = delete;
  background_release& operator=(const background_release&) = delete;

  // Removes the name as ::unlink does (0, or -1 with errno set); the file
  // itself is given back on another thread.
  int remove(const std::string& path);

 private:
  std::promise<void> release_;
  std::shared_future<void> released_;
  std::vector<std::thread> closers_;
};

}  // namespace instcor
