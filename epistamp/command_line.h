#pragma once
// The command line of epistamp: the names of the trace files to stamp,
// with -h, -V and -- as every program has them.
#include <string>
#include <variant>
#include <vector>

#include "posixio/failure.h"

namespace epistamp {

inline constexpr const char* usage_text =
    "usage: epistamp [-h] [-V] [--] [FILE...]\n"
    "Stamps the earthquake of \"event.list\" or \"eqinfo\" into the header of every SAC\n"
    "file named, rewriting it in place, and appends a record to \"epistamp.log\".\n";

// The file names in order; or how the run ends before anything is read or
// written: with the answer to -h or -V, or with the usage and an input
// error for any other option.
std::variant<std::vector<std::string>, posixio::run_end> trace_names(int argc, char** argv);

}  // namespace epistamp
