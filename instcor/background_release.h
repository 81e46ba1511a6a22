#pragma once
// Files removed while a run goes on: a large file's blocks and cached pages
// are given back when its last descriptor closes, which then happens on a
// thread of its own instead of holding up the run.
#include <string>
#include <thread>
#include <vector>

namespace instcor {

class background_release {
 public:
  background_release() = default;
  ~background_release();
  background_release(const background_release&) = delete;
  background_release& operator=(const background_release&) = delete;

  // Removes the name as ::unlink does (0, or -1 with errno set); the file
  // itself is given back on another thread.
  int remove(const std::string& path);

 private:
  std::vector<std::thread> closers_;
};

}  // namespace instcor
