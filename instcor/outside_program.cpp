#include "instcor/outside_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "instcor/child_registry.h"
#include "posixio/file_io.h"
#include "posixio/replacement.h"

namespace instcor {

namespace {

// What the child does between vfork and exec: only system calls, on its
// own stack, writing nothing of ours but start_error.
struct child_plan {
  const char* directory = nullptr;  // null: ours
  int out_fd = -1;                  // -1: ours
  int err_fd = -1;
  // A group of its own, so that what it starts in turn can be ended with it.
  bool own_group = false;
};

// The child ends with the thread that started it (a batch's worker lives
// until its programs end), and when that has already happened it does not
// start at all.
[[noreturn]] void become_program(char* const argv[], const child_plan& plan, pid_t parent,
                                 volatile int& start_error) {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  if (plan.own_group) ::setpgid(0, 0);
  if ((plan.directory != nullptr && ::chdir(plan.directory) != 0) ||
      (plan.out_fd >= 0 && ::dup2(plan.out_fd, 1) < 0) || (plan.err_fd >= 0 && ::dup2(plan.err_fd, 2) < 0)) {
    start_error = errno;
    ::_exit(127);
  }
  ::execvp(argv[0], argv);
  start_error = errno;
  ::_exit(127);
}

// The pid of the running program, or -1 (errno set) when it could not be
// started.
pid_t start_program(char* const argv[], const child_plan& plan) {
  volatile int start_error = 0;
  const pid_t parent = ::getpid();
  const pid_t pid = ::vfork();
  if (pid == 0) become_program(argv, plan, parent, start_error);
  if (pid < 0) return -1;
  if (start_error != 0) {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    errno = start_error;
    return -1;
  }
  return pid;
}

bool for_want_of_processes(int error) { return error == EAGAIN || error == ENOMEM; }

pid_t start_recorded(char* const argv[], const child_plan& plan, child_registry* children) {
  auto start = [&] {
    return children == nullptr ? start_program(argv, plan)
                               : children->start_under_lock([&] { return start_program(argv, plan); });
  };
  pid_t pid = start();
  if (pid < 0 && for_want_of_processes(errno)) {
    if (children != nullptr)
      children->wait_for_a_slot();
    else
      ::usleep(100000);
    pid = start();
  }
  return pid;
}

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

int exit_status_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The program's exit status, or 128 + the signal that ended it. A recorded
// program is waited for without reaping, then reaped under the record's
// lock.
int wait_for(pid_t pid, child_registry* children) {
  int status = 0;
  bool reaped = false;
  auto reap = [&] {
    while (!reaped && ::waitpid(pid, &status, 0) < 0)
      if (errno != EINTR) return;
    reaped = true;
  };
  if (children == nullptr) {
    reap();
  } else {
    siginfo_t info;
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    children->ended(pid, reap);
  }
  return reaped ? exit_status_of(status) : -1;
}

bool start_and_wait(std::vector<char*>& argv, const child_plan& plan, child_registry* children,
                    const std::function<void()>& on_start, int& status) {
  // What we have written must be on the terminal before the program writes.
  std::fflush(stdout);
  const pid_t pid = start_recorded(argv.data(), plan, children);
  if (pid < 0) return false;
  if (on_start) on_start();
  status = wait_for(pid, children);
  return true;
}

class fd_pair {
 public:
  fd_pair() {
    if (::pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  ~fd_pair() {
    close_write_end();
    if (fds_[0] >= 0) ::close(fds_[0]);
  }
  fd_pair(const fd_pair&) = delete;
  fd_pair& operator=(const fd_pair&) = delete;
  bool made() const { return fds_[0] >= 0; }
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void close_write_end() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2];
};

// Larger blocks through the pipe mean fewer switches between the program
// and us; the system may refuse the size, and the default then serves.
constexpr int tap_block = 1 << 20;

// Everything the program writes into the pipe goes to the file and the tap
// until the program closes its end. The pipe is read to its end even after
// the file could not be written, or the program would wait on it for ever.
bool pass_on(int from, int to, const std::function<void(const char*, std::size_t)>& tap) {
  std::vector<char> block(tap_block);
  bool written = true;
  for (;;) {
    const ssize_t n = ::read(from, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return written && n == 0;
    const auto count = static_cast<std::size_t>(n);
    written = written && posixio::write_all(to, std::string_view(block.data(), count));
    if (written) tap(block.data(), count);
  }
}

// As start_and_wait, the program's standard output passed on to `to` and
// the tap on its way.
bool start_tap_and_wait(std::vector<char*>& argv, child_plan plan, child_registry* children,
                        const std::function<void()>& on_start, int to,
                        const std::function<void(const char*, std::size_t)>& tap, int& status, bool& passed) {
  fd_pair pipe;
  if (!pipe.made()) return false;
  ::fcntl(pipe.write_end(), F_SETPIPE_SZ, tap_block);
  plan.out_fd = pipe.write_end();
  std::fflush(stdout);
  const pid_t pid = start_recorded(argv.data(), plan, children);
  if (pid < 0) return false;
  pipe.close_write_end();
  if (on_start) on_start();
  passed = pass_on(pipe.read_end(), to, tap);
  status = wait_for(pid, children);
  return true;
}

}  // namespace

bool run_outside_program(const std::vector<std::string>& args, const program_options& options,
                         int* exit_status) {
  if (args.empty()) return false;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  child_plan plan;
  plan.own_group = options.children != nullptr;
  if (!options.working_directory.empty()) plan.directory = options.working_directory.c_str();
  std::optional<kept_output> out, err;
  if (options.keep_output) {
    err.emplace();
    if (err->fd() < 0) return false;
    plan.err_fd = err->fd();
    if (options.stdout_path == nullptr) {
      out.emplace();
      if (out->fd() < 0) return false;
      plan.out_fd = out->fd();
    }
  }
  int status = -1;
  if (options.stdout_path == nullptr) {
    if (!start_and_wait(argv, plan, options.children, options.on_start, status)) return false;
  } else {
    output_file output(*options.stdout_path);
    if (!output.created()) return false;
    bool passed = true;
    if (options.stdout_tap) {
      if (!start_tap_and_wait(argv, plan, options.children, options.on_start, output.fd(), options.stdout_tap,
                              status, passed))
        return false;
    } else {
      plan.out_fd = output.fd();
      if (!start_and_wait(argv, plan, options.children, options.on_start, status)) return false;
    }
    if (status == 0 && (!passed || !output.put_in_place())) return false;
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
