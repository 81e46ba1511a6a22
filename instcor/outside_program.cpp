#include "instcor/outside_program.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "posixio/replace_file.h"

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
// ended well; removed unless it is put in place.
class output_file {
 public:
  explicit output_file(const std::string& path)
      : path_(path), fd_(posixio::create_temporary(path, temp_name_)) {}
  ~output_file() {
    close();
    if (!placed_) ::unlink(temp_name_.c_str());
  }
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  bool created() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  bool put_in_place() {
    if (!close()) return false;
    placed_ = ::rename(temp_name_.c_str(), path_.c_str()) == 0;
    return placed_;
  }

 private:
  bool close() {
    if (fd_ < 0) return true;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
  }

  std::string path_;
  std::string temp_name_;
  int fd_;
  bool placed_ = false;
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
