#include "bench/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

extern char** environ;

namespace bench {

namespace {

class spawn_actions {
 public:
  explicit spawn_actions(const run_options& options) {
    ::posix_spawn_file_actions_init(&actions_);
    const std::string& input = options.input_path.empty() ? null_device : options.input_path;
    const std::string& output = options.output_path.empty() ? null_device : options.output_path;
    ::posix_spawn_file_actions_addopen(&actions_, 0, input.c_str(), O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions_, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0644);
    ::posix_spawn_file_actions_adddup2(&actions_, 1, 2);
    if (!options.directory.empty())
      ::posix_spawn_file_actions_addchdir_np(&actions_, options.directory.c_str());
  }
  ~spawn_actions() { ::posix_spawn_file_actions_destroy(&actions_); }
  spawn_actions(const spawn_actions&) = delete;
  spawn_actions& operator=(const spawn_actions&) = delete;
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  inline static const std::string null_device = "/dev/null";
  posix_spawn_file_actions_t actions_;
};

int status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

}  // namespace

run_result run_program(const std::vector<std::string>& args, const run_options& options) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  spawn_actions actions(options);

  run_result result;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ) != 0)
    return result;
  int wait_status = 0;
  struct rusage usage {};
  while (::wait4(pid, &wait_status, 0, &usage) < 0 && errno == EINTR) {
  }
  const auto end = std::chrono::steady_clock::now();

  result.status = status_of(wait_status);
  result.seconds = std::chrono::duration<double>(end - start).count();
  result.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  return result;
}

run_result run_in_sequence(const std::vector<std::vector<std::string>>& commands,
                           const std::vector<run_options>& options) {
  run_result total;
  total.status = 0;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const run_result one = run_program(commands[i], options[i]);
    total.seconds += one.seconds;
    total.peak_mib = std::max(total.peak_mib, one.peak_mib);
    if (one.status != 0) {
      total.status = one.status;
      break;
    }
  }
  return total;
}

void prepend_to_path(const std::string& directory) {
  const char* path = std::getenv("PATH");
  const std::string value = path != nullptr && *path != '\0' ? directory + ":" + path : directory;
  ::setenv("PATH", value.c_str(), 1);
}

}  // namespace bench
