/*
 * Forks a child that asks to be traced before it execs the command, then resumes it from stop to
 * stop until it is about to exit. The wait status drives the loop: a stop is either the exit
 * event, where the peak is read from /proc, or a signal to hand on, and the status that ends the
 * loop becomes the result.
 */
#include "bench/peak_memory.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>

namespace bench {

namespace {

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void start_traced(const std::vector<char*>& argv, const run_options& options) {
  const char* input = options.input_path.empty() ? "/dev/null" : options.input_path.c_str();
  const char* output = options.output_path.empty() ? "/dev/null" : options.output_path.c_str();
  const int in = ::open(input, O_RDONLY);
  const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(127);
  if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(127);
  // Makes a successful exec stop the child with SIGTRAP. A child that fails before that exits with
  // 127 without a stop, so its peak stays 0.
  if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(127);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// "VmHWM:     28760 kB" of /proc/PID/status, in MiB.
double high_water_mib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  // stod skips the leading blanks and stops before "kB"; 28760 kB gives about 28.09 MiB.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}

int wait_for(pid_t pid) {
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  return wait_status;
}

bool stopped_on_exit(int wait_status) {
  // An ordinary SIGTRAP has 0 above bit 15; the event number there is what marks the exit stop.
  return WIFSTOPPED(wait_status) && WSTOPSIG(wait_status) == SIGTRAP &&
         (wait_status >> 16) == PTRACE_EVENT_EXIT;
}

}  // namespace

peak_result run_for_peak(const command& c) {
  // Built before the fork so that the child need not allocate; the pointers borrow the strings of
  // c.
  std::vector<char*> argv;
  for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  peak_result result;
  const pid_t pid = ::fork();
  if (pid < 0) return result;
  if (pid == 0) start_traced(argv, c.options);

  // The first stop is the trap after exec; from there on, the exit stop is
  // asked for and every other signal is passed on.
  int wait_status = wait_for(pid);
  if (WIFSTOPPED(wait_status)) {
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
    ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    for (wait_status = wait_for(pid); WIFSTOPPED(wait_status); wait_status = wait_for(pid)) {
      long signal = WSTOPSIG(wait_status);
      if (stopped_on_exit(wait_status)) {
        result.peak_mib = high_water_mib(pid);
        // Zero resumes without delivering a signal, as this SIGTRAP comes from tracing and was not
        // sent to the program.
        signal = 0;
      }
      ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(signal));
    }
  }
  result.status = exit_status_of(wait_status);
  return result;
}

peak_result largest_peak(const std::vector<command>& commands) {
  peak_result largest;
  largest.status = 0;
  for (const command& c : commands) {
    const peak_result one = run_for_peak(c);
    // Taken before the status check, so the peak of a failing command counts too.
    largest.peak_mib = std::max(largest.peak_mib, one.peak_mib);
    if (one.status != 0) {
      largest.status = one.status;
      break;
    }
  }
  return largest;
}

}  // namespace bench
