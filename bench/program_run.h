#pragma once
// Whole runs of programs as a user starts them, timed by the wall clock
// from before the start to after the end.
#include <string>
#include <vector>

namespace bench {

struct run_options {
  std::string directory;    // working directory of the program; empty: ours
  std::string input_path;   // standard input; empty: /dev/null
  std::string output_path;  // standard output and error; empty: /dev/null
};

// A program and its arguments, looked up on PATH like a shell does.
struct command {
  std::vector<std::string> args;
  run_options options;
};

struct run_result {
  int status = -1;       // exit status, or 128 + signal number; -1 not started
  double seconds = 0.0;  // wall clock of the whole run
};

run_result run_program(const command& c);

// Runs the commands one after the other; the times add up. Stops at the
// first that fails.
run_result run_in_sequence(const std::vector<command>& commands);

// Adds a directory at the front of PATH.
void prepend_to_path(const std::string& directory);

// Exit status of a process from its wait status: 128 + signal number when
// a signal ended it.
int exit_status_of(int wait_status);

}  // namespace bench
