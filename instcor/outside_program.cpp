#include "instcor/outside_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace instcor {

namespace {

class spawn_actions {
 public:
  spawn_actions() { ::posix_spawn_file_actions_init(&actions_); }
  ~spawn_actions() { ::posix_spawn_file_actions_destroy(&actions_); }
  spawn_actions(const spawn_actions&) = delete;
  spawn_actions& operator=(const spawn_actions&) = delete;

  bool output_to(const std::string& path) {
    return ::posix_spawn_file_actions_addopen(&actions_, 1, path.c_str(),
                                              O_WRONLY | O_CREAT | O_TRUNC, 0666) == 0;
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

void wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool run_outside_program(const std::vector<std::string>& args, const std::string* stdout_path) {
  if (args.empty()) return false;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  spawn_actions actions;
  if (stdout_path != nullptr && !actions.output_to(*stdout_path)) return false;

  // What we have written must be on the terminal before the program writes.
  std::fflush(stdout);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ) != 0)
    return false;
  wait_for(pid);
  return true;
}

}  // namespace instcor
