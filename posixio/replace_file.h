#pragma once
// Replacing one file atomically and durably: the steps of replacement.h in
// one call (write and sync a temporary file, rename it over the file, sync
// the directory).
#include <span>
#include <string>
#include <string_view>

#include "posixio/file_io.h"
#include "posixio/replacement.h"

namespace posixio {

// Writes the pieces one after the other as the new content of path. On a
// failure errno says why.
replace_result replace_file(const std::string& path, std::span<const byte_span> pieces,
                            replace_mode mode);
replace_result replace_file(const std::string& path, std::string_view content, replace_mode mode);

}  // namespace posixio
