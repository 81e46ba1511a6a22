#pragma once
// Writing beyond the file-size limit (RLIMIT_FSIZE) raises SIGXFSZ, which
// ends the process by default. While a file_size_signal_ignored lives (in
// any thread), such a write fails with EFBIG instead, and the program
// reports it.
#include <signal.h>

namespace posixio {

class file_size_signal_ignored {
 public:
  file_size_signal_ignored();
  ~file_size_signal_ignored();
  file_size_signal_ignored(const file_size_signal_ignored&) = delete;
  file_size_signal_ignored& operator=(const file_size_signal_ignored&) = delete;
};

}  // namespace posixio
