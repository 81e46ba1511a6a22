/*
 * The constructor first puts the process in its own mount namespace and then mounts, so a refusal
 * at either step leaves the reason in why_not_ and mounted_ false. The destructor unmounts only
 * when mounted_ is set; the two fault methods act on the mounted directory.
 */
#include "tests/faults/tmpfs_mount.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace faults {
namespace {

std::string failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Moves the process into a mount namespace of its own, once, with every
// mount private so that nothing mounted here propagates back.
std::string enter_own_mount_namespace() {
  // The static runs the lambda on the first call only; later mounts share its outcome, a failure
  // included.
  static const std::string outcome = [] {
    if (::unshare(CLONE_NEWNS) != 0) return failed("unshare(CLONE_NEWNS)");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return failed("making / private");
    return std::string();
  }();
  return outcome;
}

}  // namespace

tmpfs_mount::tmpfs_mount(std::string directory, std::size_t bytes, const char* mode)
    : directory_(std::move(directory)) {
  why_not_ = enter_own_mount_namespace();
  if (!why_not_.empty()) return;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=" + mode;
  if (::mount("tmpfs", directory_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    why_not_ = failed("mounting a tmpfs");
    return;
  }
  mounted_ = true;
}

tmpfs_mount::~tmpfs_mount() {
  // MNT_DETACH lets the unmount succeed even while a file below is still open.
  if (mounted_) ::umount2(directory_.c_str(), MNT_DETACH);
}

bool tmpfs_mount::make_read_only() {
  // A remount replaces the flags, so nosuid and nodev are given again to keep them.
  if (::mount(nullptr, directory_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
              nullptr) == 0)
    return true;
  why_not_ = failed("remounting read-only");
  return false;
}

bool tmpfs_mount::fill_up() {
  const std::string name = directory_ + "/filler";
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::vector<char> block(4096, 'f');
  ssize_t n;
  // A short write counts as progress; a 1 MiB mount takes at most 256 of these blocks before
  // ENOSPC.
  while ((n = ::write(fd, block.data(), block.size())) > 0) {
  }
  const bool full = n < 0 && errno == ENOSPC;
  ::close(fd);
  if (!full) why_not_ = failed("filling the file system");
  return full;
}

}  // namespace faults
