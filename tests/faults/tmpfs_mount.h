#pragma once
// A small tmpfs mounted on a directory for the life of the object, in a
// mount namespace of the test process's own: the programs the test starts
// see it, nothing outside the test does, and it goes when the test process
// ends. Mounting needs root (CAP_SYS_ADMIN); where it is refused the object
// says why, and the test skips.
#include <cstddef>
#include <string>

namespace faults {

class tmpfs_mount {
 public:
  // mode: the root directory's permissions, in octal ("1777" for a /tmp).
  tmpfs_mount(std::string directory, std::size_t bytes, const char* mode = "0755");
  ~tmpfs_mount();
  tmpfs_mount(const tmpfs_mount&) = delete;
  tmpfs_mount& operator=(const tmpfs_mount&) = delete;

  bool mounted() const { return mounted_; }
  // Why the mount or remount failed.
  const std::string& why_not() const { return why_not_; }

  // Remounts the file system read-only: no file in it can then be created,
  // changed or removed, even by root.
  bool make_read_only();
  // Writes a file that takes every block left, so that the next write of
  // any size fails with ENOSPC.
  bool fill_up();

 private:
  std::string directory_;
  bool mounted_ = false;
  std::string why_not_;
};

}  // namespace faults
