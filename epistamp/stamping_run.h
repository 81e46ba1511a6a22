#pragma once
// One run of epistamp: read the event, log the run, stamp every trace file
// named on the command line and write it back in place.
#include "posixio/exit_status.h"

namespace epistamp {

// The exit status: success when every named file was stamped and written
// (and when there is no event list), failure when one of them was not. An
// event list that cannot be read, or a log that cannot be opened, ends the
// run at once with an input error.
posixio::exit_status stamping_run(int argc, char** argv);

}  // namespace epistamp
