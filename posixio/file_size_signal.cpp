#include "posixio/file_size_signal.h"

namespace posixio {

file_size_signal_ignored::file_size_signal_ignored() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  restore_ = ::sigaction(SIGXFSZ, &ignore, &previous_) == 0;
}

file_size_signal_ignored::~file_size_signal_ignored() {
  if (restore_) ::sigaction(SIGXFSZ, &previous_, nullptr);
}

}  // namespace posixio
