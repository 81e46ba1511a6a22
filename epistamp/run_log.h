#pragma once
// The log "epistamp.log" in the working directory, appended to by every
// run. Each piece of text (the two run lines, the block of one trace) goes
// out in one write on a descriptor opened for appending, so that runs at
// the same time never mix their lines inside a piece.
#include <string_view>

namespace epistamp {

inline constexpr const char* log_name = "epistamp.log";

// The log opened for appending, created when missing; -1 when it cannot be.
int open_log();

// False when the text could not be written in full.
bool append_to_log(int fd, std::string_view text);

}  // namespace epistamp
