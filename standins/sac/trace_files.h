#pragma once
// Reading trace files into memory and writing them back over their names,
// through the trace-file layer and its one header.
#include <string>
#include <vector>

#include "standins/sac/session.h"

namespace standins::sac {

// The files that could be read, in the order named; each one that cannot
// is reported on the error stream and left out.
std::vector<trace_in_memory> read_traces(const std::vector<std::string>& names);

// Writes one file back with its header and samples; false (reported) when
// it could not be written or its header forbids overwriting it.
bool write_back(const trace_in_memory& trace);

}  // namespace standins::sac
