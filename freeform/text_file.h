#pragma once
// A whole text file in memory, for lists and records parsed free-form from a
// buffer rather than value by value through a stream.
#include <string>

namespace freeform {

// False when the file cannot be opened or read.
bool read_text_file(const std::string& path, std::string& text);

}  // namespace freeform
