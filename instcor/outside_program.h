#pragma once
// Starting an outside program (evalresp, awk, sac) the way instcor does:
// found on PATH, with an argument list whose every element is one word that
// no command interpreter sees, standard output flushed first, waited for.
// Nothing of the process changes: a working directory of its own is the
// child's alone, so programs may be started from several threads at once.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace instcor {

class child_registry;

struct program_options {
  // The program's working directory; empty for ours.
  std::string working_directory;
  // With stdout_path set, the program's standard output goes to a new file
  // beside that name (relative to our working directory), which replaces
  // the file of that name (a link there is replaced, not followed) once the
  // program has ended with exit status 0; otherwise it is removed and the
  // name left as it was, so the name never holds a part of the output.
  const std::string* stdout_path = nullptr;
  // With stdout_path set, also handed every block of that output as the
  // program writes it, on our thread while the program runs: the output
  // passes through a pipe on its way to the file.
  std::function<void(const char* bytes, std::size_t count)> stdout_tap;
  // Otherwise, with keep_output set, what it writes on standard output and
  // on its error stream is kept in these strings instead of reaching ours.
  bool keep_output = false;
  std::string* out = nullptr;
  std::string* err = nullptr;
  // The batch's record of running programs; null outside a batch.
  child_registry* children = nullptr;
  // Called on our thread once the program runs (its exec done), before it
  // is waited for.
  std::function<void()> on_start;
};

// The program dies with us (also after a kill -9 of ours) and starts with
// no signal blocked. A start refused for want of processes is tried once
// more after a short wait.
// args[0] is the program name. Returns false when the program could not be
// started, or its output file not created or put in place. With
// exit_status set, it receives the program's exit status, or 128 + the
// signal that ended it.
bool run_outside_program(const std::vector<std::string>& args, const program_options& options,
                         int* exit_status = nullptr);
bool run_outside_program(const std::vector<std::string>& args, const std::string* stdout_path = nullptr,
                         int* exit_status = nullptr);

}  // namespace instcor
