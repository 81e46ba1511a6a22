#pragma once
// The log "epistamp.log" in the working directory, appended to by every
// run. Each piece of text (the two run lines, the block of one trace) goes
// out whole, under an exclusive lock of the log and on a descriptor opened
// for appending, so that runs at the same time never tear or lose one
// another's pieces, even when a write is cut short.
#include <string_view>

namespace epistamp {

inline constexpr const char* log_name = "epistamp.log";

// The log opened for appending, created when missing, never through a
// symbolic link; minus the errno when it cannot be (-ELOOP for a link).
int open_log();

// False when the text could not be written in full.
bool append_to_log(int fd, std::string_view text);

// append_to_log, with a message on the error stream when it fails.
void log_text(int fd, std::string_view text);

}  // namespace epistamp
