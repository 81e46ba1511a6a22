#pragma once
// The peak resident memory of a program's own process. The rusage of a
// finished child is no measure of it: the kernel folds in the peak of the
// process it was started from (the memory map it had before exec) and of
// every program it waited for. So the program runs traced, and its high
// water mark is read when it stops on its way out, while its memory map
// still exists. Not for timing: the stops cost a little.
#include <vector>

#include "bench/program_run.h"

namespace bench {

struct peak_result {
  int status = -1;         // as in run_result
  double peak_mib = 0.0;   // VmHWM of the process at its exit
};

peak_result run_for_peak(const command& c);

// The largest of the peaks of the commands run one after the other;
// stops at the first that fails.
peak_result largest_peak(const std::vector<command>& commands);

}  // namespace bench
