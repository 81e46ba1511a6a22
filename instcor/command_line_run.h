#pragma once
// instcor with arguments: the options are read and checked, the outputs
// named, and every trace corrected without a question.
#include <string>
#include <vector>

namespace instcor {

// Returns the exit status: 0 every trace corrected (or help, version), 1 a
// trace not corrected, 2 a usage error.
int command_line_run(const std::vector<std::string>& args);

}  // namespace instcor
