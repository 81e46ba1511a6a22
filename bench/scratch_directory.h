#pragma once
// A fresh directory below TMPDIR (or /tmp) for the files of a benchmark,
// removed with everything in it when the benchmark ends.
#include <string>
#include <string_view>

namespace bench {

class scratch_directory {
 public:
  explicit scratch_directory(std::string_view label);
  ~scratch_directory();
  scratch_directory(const scratch_directory&) = delete;
  scratch_directory& operator=(const scratch_directory&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Creates a directory inside an existing one; returns its path.
std::string make_directory(const std::string& path);

}  // namespace bench
