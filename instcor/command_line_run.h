#pragma once
// instcor with arguments: the options are read and checked, the outputs
// named, and every trace corrected without a question.
#include <string>
#include <vector>

#include "posixio/failure.h"

namespace instcor {

// The exit status: 0 every trace corrected (or help, version), 1 a trace
// not corrected; or the failure of the whole run (2 for a usage error).
posixio::result<int> command_line_run(const std::vector<std::string>& args);

}  // namespace instcor
