/*
 * Admits work by its size in bytes: take blocks until the request fits, and give_back must later
 * return the same amount.
 */
#include "instcor/memory_budget.h"

#include <unistd.h>

#include <fstream>
#include <string>

namespace instcor {

void memory_budget::take(long long bytes) {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return in_use_ + bytes <= total_; });
  in_use_ += bytes;
}

void memory_budget::give_back(long long bytes) {
  {
    std::lock_guard lock(mutex_);
    in_use_ -= bytes;
  }
  // Waiting requests differ in size, so all of them look again; a single one woken might still not
  // fit.
  freed_.notify_all();
}

long long default_memory_budget() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long long kib = 0;
  std::string unit;
  while (meminfo >> key >> kib >> unit)
    if (key == "MemAvailable:") return kib * 1024 / 2;
  const long long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long long page = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && page > 0 ? pages * page / 2 : 1LL << 30;
}

}  // namespace instcor
