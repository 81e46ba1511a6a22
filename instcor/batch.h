#pragma once
// Correcting many traces: each in a child process of its own (the trace-file
// layer keeps one header per process), up to --jobs at once, the lines on
// standard output and the transcripts in the order the traces were named.
#include <string>
#include <vector>

#include "instcor/command_line.h"

namespace instcor {

// outputs[i] is the output of options.traces[i]. Returns the exit status:
// 0 when every trace was corrected, 1 otherwise.
int correct_traces(const command_line& options, const std::vector<std::string>& outputs);

}  // namespace instcor
