#include "posixio/replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "posixio/file_size_signal.h"
#include "posixio/replace_file.h"

namespace posixio {
namespace {

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string random_suffix() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t x =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (int i = 0; i < 6; ++i, x /= 36) s += digits[x % 36];
  return s;
}

// ".NAME.PROGRAM-XXXXXX" beside the file: says whose and what it is.
std::string temporary_name(const std::string& target) {
  return directory_of(target) + "/." + base_of(target).substr(0, 200) + "." +
         std::string(program_invocation_short_name).substr(0, 32) + "-" + random_suffix();
}

// The file a name stands for and what the new file keeps of it.
struct resolved_target {
  std::string path;
  std::optional<struct stat> old;  // the file replaced, for its owner and permissions
};

// A user's file: a symbolic link is followed to the file it points to.
bool resolve_user_file(const std::string& path, resolved_target& target) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
    target.path = path;
    return true;
  }
  if (!S_ISLNK(st.st_mode)) {
    target = {path, st};
    return true;
  }
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return false;  // a dangling link: ENOENT
  target.path = real;
  std::free(real);
  if (::stat(target.path.c_str(), &st) != 0) return false;
  target.old = st;
  return true;
}

// A change of owner or permissions the system refuses is no failure: the
// new file is then the writer's.
void refusal_accepted(int) {}

// The owner and group where the process may set them (a user who is not
// the owner keeps at least the group when a member of it), then the
// permission bits, which a change of owner may have cleared.
void keep_owner_and_permissions(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0)
    refusal_accepted(::fchown(fd, static_cast<uid_t>(-1), old.st_gid));
  refusal_accepted(::fchmod(fd, old.st_mode & 07777));
}

// A new file beside path, named as a temporary of the program, created
// exclusively and never through a link.
int create_temporary(const std::string& path, std::string& temp_name) {
  int fd = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_name = temporary_name(path);
    fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) break;
  }
  return fd;
}

// A temporary file without a name, or failing that a named one. The kernel
// applies the umask to the 0666 of either.
int create_unnamed_if_possible(const std::string& target, std::string& temp_name) {
  int fd = ::open(directory_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) {
    temp_name.clear();
    return fd;
  }
  fd = create_temporary(target, temp_name);
  if (fd < 0) temp_name.clear();
  return fd;
}

}  // namespace

replacement::replacement(const std::string& path, std::span<const byte_span> pieces,
                         replace_mode mode, data_sync sync) {
  if (path.empty() || path.back() == '/') {
    error_ = EISDIR;
    result_ = replace_result::cannot_create;
    return;
  }
  resolved_target target{path, std::nullopt};
  if (mode == replace_mode::user_file && !resolve_user_file(path, target)) {
    fail(replace_result::cannot_create);
    return;
  }
  target_ = target.path;
  directory_ = directory_of(target_);
  fd_ = create_unnamed_if_possible(target_, temp_name_);
  if (fd_ < 0) {
    fail(replace_result::cannot_create);
    return;
  }
  if (target.old) keep_owner_and_permissions(fd_, *target.old);
  const bool synced_here = mode != replace_mode::scratch && sync == data_sync::at_once;
  bool written;
  {
    const file_size_signal_ignored while_writing;
    written = write_all(fd_, pieces) && (!synced_here || ::fsync(fd_) == 0);
  }
  if (!written) {
    fail(replace_result::write_failed);
    return;
  }
  if (mode != replace_mode::scratch && sync == data_sync::by_caller) {
    // The disk may start on it now; sync_data() waits for the rest.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    sync_pending_ = true;
  }
}

replace_result replacement::sync_data() {
  if (result_ != replace_result::ok || !sync_pending_) return result_;
  sync_pending_ = false;
  if (::fsync(fd_) != 0) fail(replace_result::write_failed);
  return result_;
}

replacement::replacement(replacement&& other) noexcept
    : target_(std::move(other.target_)),
      directory_(std::move(other.directory_)),
      temp_name_(std::move(other.temp_name_)),
      fd_(other.fd_),
      result_(other.result_),
      error_(other.error_),
      committed_(other.committed_),
      sync_pending_(other.sync_pending_) {
  other.fd_ = -1;
  other.temp_name_.clear();
  other.committed_ = true;
}

replacement::~replacement() {
  if (!committed_) discard();
}

void replacement::fail(replace_result result) {
  error_ = errno;
  result_ = result;
  discard();
}

void replacement::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_name_.empty()) ::unlink(temp_name_.c_str());
  temp_name_.clear();
}

// An unnamed temporary file gets a name beside the file, for the rename.
bool replacement::give_a_name() {
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporary_name(target_);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
      temp_name_ = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

replace_result replacement::commit() {
  if (result_ != replace_result::ok || committed_) return result_;
  if (sync_data() != replace_result::ok) return result_;
  if (temp_name_.empty() && !give_a_name()) {
    fail(replace_result::cannot_create);
    return result_;
  }
  if (::close(fd_) != 0) {
    fd_ = -1;
    fail(replace_result::write_failed);
    return result_;
  }
  fd_ = -1;
  // rename replaces what is at the name: for a scratch file a planted link
  // itself, for a user's file the file the link pointed to.
  if (::rename(temp_name_.c_str(), target_.c_str()) != 0) {
    fail(replace_result::cannot_create);
    return result_;
  }
  temp_name_.clear();
  committed_ = true;
  return result_;
}


bool sync_directory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace posixio
