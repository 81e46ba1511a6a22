/*
 * Compares the bytes asked for with the smallest of three ceilings: physical memory and the soft
 * limits on address space and data. A ceiling that is unlimited or cannot be read counts as
 * infinity and so drops out of the minimum.
 */
#include "standins/evalresp/memory_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace standins::evalresp {

namespace {

double limit_of(int resource) {
  struct rlimit limit;
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return std::numeric_limits<double>::infinity();
  return static_cast<double>(limit.rlim_cur);
}

double physical_memory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(pages) * static_cast<double>(page);
}

}  // namespace

bool fits_in_memory(long n, std::size_t bytes_each) {
  if (n < 0) return false;
  // In double, a huge n gives a large product where an integer one could wrap around.
  const double needed = static_cast<double>(n) * static_cast<double>(bytes_each);
  const double available = std::min({physical_memory(), limit_of(RLIMIT_AS), limit_of(RLIMIT_DATA)});
  return needed <= available;
}

}  // namespace standins::evalresp
