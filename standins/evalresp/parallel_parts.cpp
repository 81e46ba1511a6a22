#include "standins/evalresp/parallel_parts.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace standins::evalresp {

namespace {

// Fewer frequencies than this are done faster than a thread starts.
constexpr std::size_t smallest_part = 1 << 16;
// The machine is shared with the other traces of a run.
constexpr std::size_t most_parts = 8;

// The processors this process may run on, which a pinned run limits.
std::size_t usable_processors() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

std::size_t part_count(std::size_t count) {
  const std::size_t processors = usable_processors();
  return std::max<std::size_t>(1, std::min({count / smallest_part, processors, most_parts}));
}

bool run_in_parts(std::size_t count, std::size_t parts,
                  const std::function<void(std::size_t part, std::size_t first, std::size_t last)>& work) {
  std::atomic<bool> failed = false;
  auto one = [&](std::size_t part) {
    try {
      work(part, count * part / parts, count * (part + 1) / parts);
    } catch (...) {
      failed = true;
    }
  };
  std::vector<std::thread> threads;
  try {
    for (std::size_t part = 1; part < parts; ++part) threads.emplace_back(one, part);
  } catch (...) {
    failed = true;
  }
  one(0);
  for (std::thread& t : threads) t.join();
  // A thread that could not be started left its part undone.
  return !failed && threads.size() + 1 == parts;
}

}  // namespace standins::evalresp
