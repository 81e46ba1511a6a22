#pragma once
// One run of epistamp: read the event, log the run, stamp every trace file
// named on the command line and write it back in place.
#include "posixio/failure.h"

namespace epistamp {

// How the run ends, for main to carry out: success when every named file
// was stamped and written (and when there is no event list), failure when
// one of them was not. A bad option, an event list that cannot be read or a
// log that cannot be opened end it at once with an input error and its
// message; -h and -V with their answer.
posixio::run_end stamping_run(int argc, char** argv);

}  // namespace epistamp
