#include "instcor/outside_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "posixio/file_io.h"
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

  bool dup_to(int fd, int target) { return ::posix_spawn_file_actions_adddup2(&actions_, fd, target) == 0; }
  bool change_directory(const std::string& dir) {
    return dir.empty() || ::posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str()) == 0;
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// The child starts with no signal blocked, whatever the thread that
// starts it blocks.
class spawn_attributes {
 public:
  spawn_attributes() {
    ::posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes_, &none);
    ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK);
  }
  ~spawn_attributes() { ::posix_spawnattr_destroy(&attributes_); }
  spawn_attributes(const spawn_attributes&) = delete;
  spawn_attributes& operator=(const spawn_attributes&) = delete;
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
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

// A file in memory that takes what a program writes, read back once it ends.
class kept_output {
 public:
  kept_output() : fd_(::memfd_create("instcor-output", MFD_CLOEXEC)) {}
  ~kept_output() {
    if (fd_ >= 0) ::close(fd_);
  }
  kept_output(const kept_output&) = delete;
  kept_output& operator=(const kept_output&) = delete;
  int fd() const { return fd_; }
  std::string text() const {
    std::string content;
    if (::lseek(fd_, 0, SEEK_SET) != 0) return content;
    char buffer[4096];
    long long n;
    while ((n = posixio::read_fully(fd_, buffer, sizeof buffer)) > 0) {
      content.append(buffer, static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < sizeof buffer) break;
    }
    return content;
  }

 private:
  int fd_;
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
  const spawn_attributes attributes;
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], actions.get(), attributes.get(), argv.data(), environ) != 0) return false;
  status = wait_for(pid);
  return true;
}

}  // namespace

bool run_outside_program(const std::vector<std::string>& args, const program_options& options,
                         int* exit_status) {
  if (args.empty()) return false;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  spawn_actions actions;
  if (!actions.change_directory(options.working_directory)) return false;
  std::optional<kept_output> out, err;
  if (options.keep_output) {
    err.emplace();
    if (err->fd() < 0 || !actions.dup_to(err->fd(), 2)) return false;
    if (options.stdout_path == nullptr) {
      out.emplace();
      if (out->fd() < 0 || !actions.dup_to(out->fd(), 1)) return false;
    }
  }
  int status = -1;
  if (options.stdout_path == nullptr) {
    if (!spawn_and_wait(argv, actions, status)) return false;
  } else {
    output_file output(*options.stdout_path);
    if (!output.created() || !actions.dup_to(output.fd(), 1)) return false;
    if (!spawn_and_wait(argv, actions, status)) return false;
    if (status == 0 && !output.put_in_place()) return false;
  }
  if (out && options.out != nullptr) *options.out += out->text();
  if (err && options.err != nullptr) *options.err += err->text();
  if (exit_status != nullptr) *exit_status = status;
  return true;
}

bool run_outside_program(const std::vector<std::string>& args, const std::string* stdout_path,
                         int* exit_status) {
  program_options options;
  options.stdout_path = stdout_path;
  return run_outside_program(args, options, exit_status);
}

}  // namespace instcor
