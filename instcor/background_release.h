#pragma once
// Files removed while a run goes on: a large file's blocks and cached pages
// are given back when its last descriptor closes, which then happens on a
// thread of its own instead of holding up the run.
//
// A program started while such a file is held gets a copy of its
// descriptor, which the program's exec closes; had the thread closed its
// own by then, that exec would give the file back before the program could
// start. So the files are held until release(), which the caller makes
// once the program it starts next is running.
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace instcor {

class background_release {
 public:
  background_release() : released_(release_.get_future().share()) {}
  // Releases what is still held and waits until it is given back.
  ~background_release();
  background_release(const background_release&) = delete;
  background_release& operator=(const background_release&) = delete;

  // Removes the name as ::unlink does (0, or -1 with errno set); the file
  // itself is given back on another thread after release().
  int remove(const std::string& path);
  // The files removed so far, and any removed later, are given back.
  void release();

 private:
  std::promise<void> release_;
  std::shared_future<void> released_;
  bool releasing_ = false;
  std::vector<std::thread> closers_;
};

}  // namespace instcor
