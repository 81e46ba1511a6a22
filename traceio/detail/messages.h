#pragma once
// Error messages of the trace-file operations: one line on the error stream
// with the error number and its text from the message file in the
// directory named by SACAUX, or else the program's own (messages_directory.h).
#include <string>
#include <string_view>

#include "posixio/failure.h"

namespace traceio::detail {

// Reads the message file, at the first call of a process only. Fails
// when SACAUX is not set and the program has no message file of its own;
// a missing message file is reported once, and messages then carry their
// numbers only.
posixio::status load_messages();

// Writes "ERROR number: text detail" as one line to the error stream.
void report(int number, std::string_view detail);
// That line, with its line end, and the text of the number alone (empty
// when the message file has none).
std::string message_line(int number, std::string_view detail);
std::string message_text(int number);

}  // namespace traceio::detail
