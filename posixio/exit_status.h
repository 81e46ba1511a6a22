#pragma once
// How a run of any of the programs ends: the exit statuses they use, and the
// one call that reports a fatal error and ends the run.
#include <string>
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
// The same for a failure that reached main.
[[noreturn]] void end_run(const failure& why);

// How a run is to end, as a value that a program's parts hand up to its
// main: text for standard output first (the answer to -h or -V), then the
// message for the error stream (none when empty) and the status.
struct run_end {
  exit_status status = exit_status::success;
  std::string message;
  std::string output;
};
[[noreturn]] void end_run(const run_end& end);

}  // namespace posixio
