#include "posixio/file_size_signal.h"

#include <mutex>

namespace posixio {
namespace {

// Guards may live in several threads at once: the first one ignores the
// signal, the last one restores what was there before.
std::mutex guards_lock;
int guards_alive = 0;
struct sigaction before_first_guard {};
bool restore_after_last = false;

}  // namespace

file_size_signal_ignored::file_size_signal_ignored() {
  const std::lock_guard<std::mutex> lock(guards_lock);
  if (guards_alive++ > 0) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  restore_after_last = ::sigaction(SIGXFSZ, &ignore, &before_first_guard) == 0;
}

file_size_signal_ignored::~file_size_signal_ignored() {
  const std::lock_guard<std::mutex> lock(guards_lock);
  if (--guards_alive > 0) return;
  if (restore_after_last) ::sigaction(SIGXFSZ, &before_first_guard, nullptr);
}

}  // namespace posixio
