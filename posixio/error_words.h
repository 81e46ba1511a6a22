#pragma once
// The one table that turns a system error number (errno) into words, as
// every program writes it in its messages ("No such file or directory").
// Safe to call from several threads.
#include <string>

namespace posixio {

std::string error_words(int error_number);

}  // namespace posixio
