#pragma once
// Correcting many traces: up to --jobs at once in threads of one process,
// within the memory budget, the lines on standard output and the
// transcripts in the order the traces were named.
#include <string>
#include <vector>

#include "instcor/command_line.h"
#include "instcor/trace_inputs.h"

namespace instcor {

// outputs[i] is the output of traces[i]. Returns the exit status: 0 when
// every trace was corrected, 1 otherwise.
int correct_traces(const command_line& options, const std::vector<trace_input>& traces,
                   const std::vector<std::string>& outputs);

// With --keep-scratch: DIR/NAME of each trace after the name of the SAC
// file it goes by, and NAME-2, NAME-3, ... for later traces of a name met
// before.
std::vector<std::string> kept_scratch_dirs(const command_line& options, const std::vector<trace_input>& traces);

}  // namespace instcor
