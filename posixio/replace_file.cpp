#include "posixio/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

#include "posixio/file_size_signal.h"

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
  static std::uint64_t counter = 0;
  std::uint64_t x =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (int i = 0; i < 8; ++i, x /= 36) s += digits[x % 36];
  return s;
}

void sync_directory(const std::string& path) {
  int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// The kernel applies the umask to the file's 0666.
int create_temporary(const std::string& path, std::string& temp_name) {
  std::string stem = directory_of(path) + "/." + base_of(path).substr(0, 200) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_name = stem + random_suffix();
    int fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

replace_result replace_file(const std::string& path, std::span<const byte_span> pieces,
                            replace_mode mode) {
  const bool durable = mode != replace_mode::scratch;
  if (path.empty() || path.back() == '/') return replace_result::cannot_create;
  std::string temp_name;
  int fd = create_temporary(path, temp_name);
  if (fd < 0) return replace_result::cannot_create;

  bool written;
  {
    file_size_signal_ignored guard;
    written = write_all(fd, pieces) && (!durable || ::fsync(fd) == 0);
  }
  written = (::close(fd) == 0) && written;
  if (!written) {
    ::unlink(temp_name.c_str());
    return replace_result::write_failed;
  }
  // rename replaces a symbolic link at the name, not what it points to.
  if (::rename(temp_name.c_str(), path.c_str()) != 0) {
    ::unlink(temp_name.c_str());
    return replace_result::cannot_create;
  }
  if (durable) sync_directory(path);
  return replace_result::ok;
}

replace_result replace_file(const std::string& path, std::string_view content, replace_mode mode) {
  const byte_span piece{content.data(), content.size()};
  return replace_file(path, std::span(&piece, 1), mode);
}

}  // namespace posixio
