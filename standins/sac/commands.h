#pragma once
// The commands of a command file, run one at a time on the session.
#include "standins/sac/command_line.h"
#include "standins/sac/session.h"

namespace standins::sac {

void run_command(session& run, const command& c);

}  // namespace standins::sac
