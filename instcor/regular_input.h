#pragma once
// A trace or response file opened for reading only once it is known to be
// a regular file: the open does not wait on a FIFO or a device, and the
// type is taken from the file opened, not from the name, which another
// process may change meanwhile.
#include <string>

namespace instcor {

class regular_input {
 public:
  explicit regular_input(const std::string& name);
  ~regular_input();
  regular_input(const regular_input&) = delete;
  regular_input& operator=(const regular_input&) = delete;

  // There is a file of that name (false: it cannot be found or opened).
  bool opened() const { return seen_; }
  bool regular() const { return regular_; }
  // A name under which the file opened is read again, whatever has become
  // of the name given.
  std::string path() const;

 private:
  int fd_ = -1;
  bool seen_ = false;
  bool regular_ = false;
};

}  // namespace instcor
