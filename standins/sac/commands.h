#pragma once
// The commands of a command file, run one at a time on the session.
#include "command_line.h"
#include "session.h"

namespace standin {

void run_command(session& run, const command& c);

}  // namespace standin
