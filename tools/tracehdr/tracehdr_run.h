#pragma once
// One run of tracehdr: list, set or draw the header fields of the trace
// files named on the command line.
#include "posixio/failure.h"

namespace tracehdr {

// How the run ends, for main to carry out: success when every file was
// read (and changed, with -c), failure when one was not or the listing
// could not be written; the usage or a refused option as an input error
// before any file is touched; -h and -V with their answer.
posixio::run_end tracehdr_run(int argc, char** argv);

}  // namespace tracehdr
