#pragma once
// Where the command line writes each trace's output, and the checks that no
// output overwrites an input or another output.
#include <string>
#include <vector>

#include "instcor/command_line.h"

namespace instcor {

// --output as given; DIR/NAME+SUFFIX with --outdir; TRACE+SUFFIX otherwise.
std::string output_name(const command_line& options, const std::string& trace);

// The outputs of every trace, or an error text in `error`.
std::vector<std::string> output_names(const command_line& options, std::string& error);

}  // namespace instcor
