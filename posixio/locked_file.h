#pragma once
// A regular file held under an exclusive lock (flock) for a
// read-modify-write: a second rewriter of the same file waits until the
// first has put its new content in place and let go, then reads that.
#include <sys/types.h>

#include <string>

namespace posixio {

class locked_file {
 public:
  locked_file() = default;
  ~locked_file();
  locked_file(locked_file&& other) noexcept
      : fd_(other.fd_), device_(other.device_), inode_(other.inode_) {
    other.fd_ = -1;
  }
  locked_file& operator=(locked_file&& other) noexcept;
  locked_file(const locked_file&) = delete;
  locked_file& operator=(const locked_file&) = delete;

  // Opens the file the path leads to (through links) without waiting for a
  // FIFO's writer, refuses anything but a regular file, and takes the lock,
  // waiting for another holder. Once locked, the path must still lead to
  // the file opened: when another rewriter has replaced it meanwhile, the
  // new file is opened and locked in its place. 0, or the errno of the
  // failure (ENOENT, EACCES, EISDIR, ...), or not_a_regular_file; EDEADLK
  // when this process holds the file locked already (through another
  // name, or because it was replaced meanwhile), where waiting would never
  // end.
  int open(const std::string& path);

  int fd() const { return fd_; }
  // The file held, while it is.
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }
  // Lets go of the lock and the file.
  void release();

 private:
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// The errno that locked_file::open gives for a file that is not regular.
inline constexpr int not_a_regular_file = -1;

}  // namespace posixio
