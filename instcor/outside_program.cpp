#include "instcor/outside_program.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "posixio/replacement.h"

extern char** environ;

namespace instcor {

namespace {

class spawn_actions {
 public:
  spawn_actions() { ::posix_spawn_file_actions_init(&actions_); }
  ~spawn_actions() { ::posix_spawn_file_actions_destroy(&actions_); }
  spawn_actions(const spawn_actions&) = delete;
  spawn_actions& operator=(const spawn_actions&) = delete;

  bool output_to(int fd) { return ::posix_spawn_file_actions_adddup2(&actions_, fd, 1) == 0; }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// The file that takes a program's standard output until the program has
// ended well. It has no name while it is written where the file system
// allows, so neither a reader nor a killed run ever finds a part of it; it
// is put in place by rename (a link at the name is replaced, not followed)
// and dropped otherwise. A working file made again by every run: not synced.
class output_file {
 public:
  explicit output_file(const std::string& path) : file_(path, {}, posixio::replace_mode::scratch) {}

  bool created() const { return file_.result() == posixio::replace_result::ok; }
  int fd() const { return file_.fd(); }
  bool put_in_place() { return file_.commit() == posixio::replace_result::ok; }

 private:
  posixio::replacement file_;
};

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

bool spawn_and_wait(std::vector<char*>& argv, const spawn_actions& actions, int& status) {
  // What we have written must be on the terminal before the program writes.
  std::fflush(stdout);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ) != 0) return false;
  status = wait_for(pid);
  return true;
}

}  // namespace

bool run_outside_program(const std::vector<std::string>& args, const std::string* stdout_path,
                         int* exit_status) {
  if (args.empty()) return false;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  spawn_actions actions;
  int status = -1;
  if (stdout_path == nullptr) {
    if (!spawn_and_wait(argv, actions, status)) return false;
  } else {
    output_file output(*stdout_path);
    if (!output.created() || !actions.output_to(output.fd())) return false;
    if (!spawn_and_wait(argv, actions, status)) return false;
    if (status == 0 && !output.put_in_place()) return false;
  }
  if (exit_status != nullptr) *exit_status = status;
  return true;
}

}  // namespace instcor
