#pragma once
// Reading a whole small text file: an event list.
#include <string>

namespace epistamp {

// False when the file cannot be opened or read.
bool read_text_file(const char* path, std::string& text);

}  // namespace epistamp
