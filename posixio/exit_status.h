#pragma once
// How a run of any of the programs ends: the exit statuses they use, and the
// one call that reports a fatal error and ends the run.
#include <string_view>

namespace posixio {

enum class exit_status : int {
  success = 0,      // the normal end, and the plain and message stops of the dialogue
  failure = 1,      // a file or trace that could not be handled
  input_error = 2,  // an unreadable answer or list value, the end of input, a usage error
};

// Flushes standard output, writes the message and a line end on the error
// stream (nothing for an empty message) and ends the process. Called from
// main only: everything below hands its failures up.
[[noreturn]] void end_run(exit_status status, std::string_view message = {});

struct failure;
struct run_end;
// The same for a failure, or an end with an answer, that reached main.
[[noreturn]] void end_run(const failure& why);
[[noreturn]] void end_run(const run_end& end);

}  // namespace posixio
