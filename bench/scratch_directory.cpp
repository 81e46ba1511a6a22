/*
 * Creates a uniquely named directory and deletes its whole tree when the owning object is
 * destroyed.
 */
#include "bench/scratch_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

std::string temporary_root() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

}  // namespace

scratch_directory::scratch_directory(std::string_view label) {
  std::string pattern = temporary_root() + "/" + std::string(label) + ".XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr)
    throw std::runtime_error("cannot create a scratch directory from " + pattern);
  path_ = name.data();
}

scratch_directory::~scratch_directory() {
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string make_directory(const std::string& path) {
  // A directory that already exists is an error too.
  if (::mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("cannot create " + path);
  return path;
}

}  // namespace bench
