/*
 * Makes and removes scratch directories that only the user may enter.
 */
#include "instcor/scratch_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace instcor {

std::string make_private_scratch_dir() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string base = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  std::string pattern = base + "/instcor-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) return {};
  // TMPDIR may be relative; an absolute path survives a change of directory.
  return std::filesystem::absolute(name.data()).string();
}

bool make_kept_scratch_dir(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path dir(path);
  if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
  // An existing directory makes mkdir fail, so none is reused.
  return ::mkdir(path.c_str(), 0700) == 0;
}

void remove_scratch_dir(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

}  // namespace instcor
