#pragma once
// Correcting many traces: up to --jobs at once in threads of one process,
// within the memory budget, the lines on standard output and the
// transcripts in the order the traces were named.
#include <string>
#include <vector>

#include "instcor/command_line.h"

namespace instcor {

// outputs[i] is the output of options.traces[i]. Returns the exit status:
// 0 when every trace was corrected, 1 otherwise.
int correct_traces(const command_line& options, const std::vector<std::string>& outputs);

// With --keep-scratch: DIR/NAME of each trace after its file name, and
// NAME-2, NAME-3, ... for later traces of a file name met before.
std::vector<std::string> kept_scratch_dirs(const command_line& options);

}  // namespace instcor
