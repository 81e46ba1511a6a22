#pragma once
// Where the command line writes each trace's output and its figure, and the
// checks that no output or figure overwrites an input or another file of
// the run.
#include <string>
#include <vector>

#include "instcor/command_line.h"
#include "instcor/trace_inputs.h"

namespace instcor {

// --output as given; DIR/NAME+SUFFIX with --outdir; TRACE+SUFFIX otherwise,
// where TRACE is the SAC file the trace goes by (trace_inputs.h).
std::string output_name(const command_line& options, const std::string& trace);

// With --plot: DIR/OUTPUT-NAME.svg, after the output's file name.
std::string figure_name(const command_line& options, const std::string& output);

// Whether two names are one file: the same device and inode where both
// exist, else the same name once links and dot components are resolved.
bool same_file(const std::string& a, const std::string& b);

// The outputs of every trace, or an error text in `error`; empty for a
// trace already known to fail, which writes none. Neither an output nor a
// figure may be a trace or the response file of --resp.
std::vector<std::string> output_names(const command_line& options, const std::vector<trace_input>& traces,
                                      std::string& error);

}  // namespace instcor
