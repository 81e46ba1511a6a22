/*
 * Spawns a command with its redirections, waits for it and reports its exit status and elapsed
 * time. The options become a list of file actions that the child carries out before the program
 * starts. Changes to PATH must come before the runs they are meant for, since the spawn searches
 * the current environment and hands it on.
 */
#include "bench/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

extern char** environ;

namespace bench {

namespace {

// Owns the action list for the length of one spawn; copying is barred because both copies would
// destroy the same list.
class spawn_actions {
 public:
  explicit spawn_actions(const run_options& options) {
    ::posix_spawn_file_actions_init(&actions_);
    const char* input = options.input_path.empty() ? "/dev/null" : options.input_path.c_str();
    const char* output = options.output_path.empty() ? "/dev/null" : options.output_path.c_str();
    ::posix_spawn_file_actions_addopen(&actions_, 0, input, O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions_, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::posix_spawn_file_actions_adddup2(&actions_, 1, 2);
    // Added last because the actions run in order: relative input and output paths are opened from
    // the caller's directory, not the new one.
    if (!options.directory.empty())
      ::posix_spawn_file_actions_addchdir_np(&actions_, options.directory.c_str());
  }
  ~spawn_actions() { ::posix_spawn_file_actions_destroy(&actions_); }
  spawn_actions(const spawn_actions&) = delete;
  spawn_actions& operator=(const spawn_actions&) = delete;
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

int exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  // A program killed by SIGKILL (9) gives 137.
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

run_result run_program(const command& c) {
  std::vector<char*> argv;
  for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  spawn_actions actions(c.options);

  run_result result;
  // Started after the arguments and actions are ready, so that only the spawn, the run and the
  // wait are timed.
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ) != 0)
    return result;
  int wait_status = 0;
  // A signal caught by this process can interrupt the wait, which is then taken up again.
  while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  const auto end = std::chrono::steady_clock::now();

  result.status = exit_status_of(wait_status);
  result.seconds = std::chrono::duration<double>(end - start).count();
  return result;
}

run_result run_in_sequence(const std::vector<command>& commands) {
  run_result total;
  total.status = 0;
  for (const command& c : commands) {
    const run_result one = run_program(c);
    // The time of a failing command is included in the total.
    total.seconds += one.seconds;
    if (one.status != 0) {
      total.status = one.status;
      break;
    }
  }
  return total;
}

void prepend_to_path(const std::string& directory) {
  const char* path = std::getenv("PATH");
  // With PATH unset or empty no colon is added, since an empty entry would mean the current
  // directory.
  const std::string value = path != nullptr && *path != '\0' ? directory + ":" + path : directory;
  ::setenv("PATH", value.c_str(), 1);
}

}  // namespace bench
