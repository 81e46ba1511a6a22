#pragma once
// Whole runs of programs as a user starts them, timed by the wall clock
// from before the start to after the end, with the peak resident memory
// the kernel reports for the finished process.
#include <string>
#include <vector>

namespace bench {

struct run_options {
  std::string directory;    // working directory of the program; empty: ours
  std::string input_path;   // standard input; empty: /dev/null
  std::string output_path;  // standard output and error; empty: /dev/null
};

struct run_result {
  int status = -1;          // exit status, or 128 + signal number, -1 not started
  double seconds = 0.0;     // wall clock of the whole run
  double peak_mib = 0.0;    // largest resident set of the process and of the
                            // programs it waited for
};

// The program is looked up on PATH like a shell does.
run_result run_program(const std::vector<std::string>& args, const run_options& options = {});

// Runs the programs one after the other; the times add up, the peak is the
// largest. Stops at the first that fails.
run_result run_in_sequence(const std::vector<std::vector<std::string>>& commands,
                           const std::vector<run_options>& options);

// Adds a directory at the front of PATH.
void prepend_to_path(const std::string& directory);

}  // namespace bench
