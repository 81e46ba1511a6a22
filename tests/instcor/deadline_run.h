#pragma once
// Running a program that may hang or may have to be interrupted: its
// output goes to files, it may be sent a signal after a delay, and it is
// killed when it has not ended by the deadline, which the result tells.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

extern char** environ;

namespace instcor_test {

struct deadline_options {
  std::vector<std::string> args;
  std::string cwd;
  std::vector<std::pair<std::string, std::string>> set_env;
  int signal = 0;                       // sent after delay, when not 0
  std::chrono::milliseconds delay{0};
  // When set, the signal is sent once this holds (after the delay).
  std::function<bool()> signal_when;
  std::chrono::milliseconds deadline{20000};  // after the start, or after the signal
  std::string output_dir;               // where stdout and stderr are kept
  // Run as this user (0: as we are), with at most this many processes and
  // threads of that user (negative: no limit).
  uid_t uid = 0;
  long long process_limit = -1;
};

struct deadline_result {
  bool hung = false;  // still running at the deadline, then killed
  bool signalled = false;
  int status = -1;    // exit status, or 128 + signal number
  std::string out, err;
  std::chrono::milliseconds after_signal{0};  // from the signal to the end
  pid_t pid = 0;
};

inline deadline_result run_with_deadline(const std::string& program, const deadline_options& o) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : o.set_env) replaced = replaced || entry.starts_with(name + "=");
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : o.set_env) env.push_back(name + "=" + value);
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{program};
  args.insert(args.end(), o.args.begin(), o.args.end());
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out_file = o.output_dir + "/stdout", err_file = o.output_dir + "/stderr";

  // Opened here: a signal that ends the child before it could open them
  // must not leave an earlier run's output to be read as its own.
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  deadline_result r;
  r.pid = ::fork();
  if (r.pid == 0) {
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (!o.cwd.empty() && ::chdir(o.cwd.c_str()) != 0) ::_exit(126);
    if (o.process_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(o.process_limit), static_cast<rlim_t>(o.process_limit)};
      if (::setrlimit(RLIMIT_NPROC, &limit) != 0) ::_exit(126);
    }
    if (o.uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(o.uid) != 0 || ::setuid(o.uid) != 0)) ::_exit(126);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  for (int fd : {in, out, err})
    if (fd >= 0) ::close(fd);
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto signalled = clock::time_point::max();
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(r.pid, &status, WNOHANG);
    const auto now = clock::now();
    if (done == r.pid) {
      if (o.signal != 0 && signalled != clock::time_point::max())
        r.after_signal = std::chrono::duration_cast<std::chrono::milliseconds>(now - signalled);
      break;
    }
    if (o.signal != 0 && signalled == clock::time_point::max() && now - start >= o.delay &&
        (!o.signal_when || o.signal_when())) {
      ::kill(r.pid, o.signal);
      signalled = now;
      r.signalled = true;
    }
    const auto from = signalled == clock::time_point::max() ? start : signalled;
    if (now - from > o.deadline) {
      r.hung = true;
      ::kill(r.pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = testsupport::read_file(out_file);
  r.err = testsupport::read_file(err_file);
  return r;
}

}  // namespace instcor_test
