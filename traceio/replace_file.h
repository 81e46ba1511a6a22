#pragma once
// Replacing a file atomically: the new content goes to a temporary file in
// the same directory, which is then renamed over the name. A failed write
// leaves any existing file as it was, and a symbolic link at the name is
// replaced, never followed. The new file gets the permissions a freshly
// created file would get (0666 less the umask).
#include <cstddef>
#include <string>
#include <string_view>

namespace traceio {

enum class replace_result { ok, cannot_create, write_failed };

struct byte_span {
  const void* data;
  std::size_t size;
};

// Writes the pieces one after the other as the new content of path.
replace_result replace_file(const std::string& path, const byte_span* pieces, std::size_t count);
replace_result replace_file(const std::string& path, std::string_view content);

}  // namespace traceio
