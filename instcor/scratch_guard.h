#pragma once
// The dialogue's scratch files have fixed names in /tmp, where any user may
// create a file under a name first. So a name is used only while it holds
// nothing or a plain file of the user's own, with one name, that no one
// else may write; the user's own file of an earlier run is removed before
// the run writes its own; a file the run writes must then be in place; and
// what sac leaves in the trace spectrum (the picks) is read back only from
// the file this run wrote, or one of the user's own put there since. Each
// refusal is a failure whose message names the file. The command line's
// private scratch directories need none of this.
#include <string>
#include <vector>

#include "posixio/failure.h"

namespace instcor {

// Every scratch name of the user's dialogue: anything there that is not the
// user's own is refused, the user's own files of an earlier run removed.
posixio::status clear_dialogue_scratch();

// The same for one name.
posixio::status clear_scratch_name(const std::string& path);

// After the run has written the file (written: the write said it did): the
// file must be in place and the user's own. Write permission for group and
// others is taken away; the file is remembered as this run's.
posixio::status check_scratch_written(const std::string& path, bool written);

// Before reading back what an outside program left in a scratch file: the
// file at the name is the one this run wrote, or a file of the user's own
// put there since.
posixio::status check_scratch_ours(const std::string& path);

// run_outside_program for a program that writes the run's scratch files
// (sac writing the picks over): what it creates gets no write permission
// for group and others. It sets the process's umask for that while, so it
// is for the dialogue, which has no other thread.
bool run_program_on_scratch(const std::vector<std::string>& args);

}  // namespace instcor
