#include "instcor/batch.h"

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "freeform/text_file.h"
#include "instcor/scratch_dir.h"
#include "instcor/trace_job.h"
#include "posixio/exit_status.h"
#include "traceio/response_companion.h"
#include "traceio/trace.h"

namespace instcor {

namespace {

namespace fs = std::filesystem;

struct trace_outcome {
  bool corrected = false;
  bool skipped = false;  // a response file or evalresp's output, named with the traces
  std::string result;  // unit, band edges, peak
  std::string cause;
  std::string warnings;
  std::string transcript;
  std::string errors;
};

volatile std::sig_atomic_t interrupted_by = 0;

void note_interrupt(int signal_number) { interrupted_by = signal_number; }

constexpr int interrupts[] = {SIGINT, SIGTERM, SIGHUP};

// While children run, an interrupt is noted and handled in the loop, so that
// their scratch directories do not outlive the run.
void catch_interrupts() {
  struct sigaction action {};
  action.sa_handler = note_interrupt;
  sigemptyset(&action.sa_mask);
  for (int s : interrupts) ::sigaction(s, &action, nullptr);
}

void default_interrupts() {
  for (int s : interrupts) ::signal(s, SIG_DFL);
}

int processors() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

std::string file_in(const std::string& dir, std::string_view name) {
  std::string text;
  if (!freeform::read_text_file(dir + "/" + std::string(name), text)) return {};
  return text;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string last_line(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t start = text.rfind('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

std::string without_program_name(const std::string& line) {
  constexpr std::string_view name = "instcor: ";
  return line.starts_with(name) ? line.substr(name.size()) : line;
}

std::string how_it_ended(int status) {
  if (WIFSIGNALED(status)) return "the run was ended by signal " + std::to_string(WTERMSIG(status));
  return "the run ended early (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
}

trace_outcome collect(const std::string& scratch, int status) {
  trace_outcome o;
  o.result = first_line(file_in(scratch, job_file::result));
  o.corrected = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !o.result.empty();
  o.transcript = file_in(scratch, job_file::transcript);
  o.errors = file_in(scratch, job_file::errors);
  o.warnings = file_in(scratch, job_file::warnings);
  if (!o.corrected) {
    o.cause = first_line(file_in(scratch, job_file::cause));
    // Otherwise the run's own last word on its error stream says why.
    if (o.cause.empty()) o.cause = without_program_name(last_line(o.errors));
    if (o.cause.empty()) o.cause = how_it_ended(status);
  }
  return o;
}

trace_outcome skipped() {
  trace_outcome o;
  o.skipped = true;
  return o;
}

trace_outcome failed(std::string cause) {
  trace_outcome o;
  o.cause = std::move(cause);
  return o;
}

void put(FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  if (!text.empty() && text.back() != '\n') std::fputc('\n', stream);
}

// "N of M traces done" on the terminal, rewritten in place and wiped before
// any other line.
class progress_line {
 public:
  explicit progress_line(bool shown) : shown_(shown) {}
  void show(std::size_t done, std::size_t total) {
    if (!shown_) return;
    std::fprintf(stderr, "\r\033[Kinstcor: %zu of %zu traces done", done, total);
    std::fflush(stderr);
    visible_ = true;
  }
  void wipe() {
    if (!visible_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    visible_ = false;
  }

 private:
  bool shown_;
  bool visible_ = false;
};

class batch {
 public:
  batch(const command_line& options, const std::vector<std::string>& outputs)
      : options_(options),
        outputs_(outputs),
        outcomes_(options.traces.size()),
        scratch_(options.traces.size()),
        progress_(options.traces.size() > 1 && ::isatty(2)) {}

  int run() {
    const std::size_t total = options_.traces.size();
    const std::size_t jobs = static_cast<std::size_t>(options_.jobs > 0 ? options_.jobs : processors());
    catch_interrupts();
    while (reported_ < total) {
      while (running_.size() < jobs && next_ < total) start(next_++);
      if (!running_.empty()) wait_for_one();
      while (reported_ < total && outcomes_[reported_]) report(reported_++);
      progress_.show(done_, total);
    }
    progress_.wipe();
    if (!options_.quiet)
      std::printf("%zu corrected, %zu failed%s\n", total - failures_ - skips_, failures_,
                  skips_ > 0 ? (", " + std::to_string(skips_) + " skipped").c_str() : "");
    std::fflush(stdout);
    return failures_ == 0 ? 0 : 1;
  }

 private:
  std::string make_scratch(std::size_t i) {
    if (!options_.keep_scratch) return make_private_scratch_dir();
    const std::string dir =
        (fs::absolute(*options_.keep_scratch) / fs::path(options_.traces[i]).filename()).string();
    return make_kept_scratch_dir(dir) ? dir : std::string();
  }

  void finish(std::size_t i, trace_outcome outcome) {
    outcomes_[i] = std::move(outcome);
    ++done_;
  }

  void start(std::size_t i) {
    if (traceio::is_response_companion(options_.traces[i])) return finish(i, skipped());
    scratch_[i] = make_scratch(i);
    if (scratch_[i].empty())
      return finish(i, failed(options_.keep_scratch ? "cannot make its scratch directory in " + *options_.keep_scratch +
                                                          " (does it exist already?)"
                                                    : "cannot make a scratch directory"));
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) return finish(i, failed("cannot start a process for it"));
    if (pid == 0) {
      default_interrupts();
      run_trace_job({options_.traces[i], outputs_[i], scratch_[i]}, options_);
    }
    running_[pid] = i;
  }

  void wait_for_one() {
    int status = 0;
    pid_t pid;
    while ((pid = ::waitpid(-1, &status, 0)) < 0 && errno == EINTR)
      if (interrupted_by != 0) give_up();
    if (pid < 0) posixio::end_run(posixio::exit_status::failure, "instcor: lost track of its processes");
    const auto it = running_.find(pid);
    if (it == running_.end()) return;
    const std::size_t i = it->second;
    running_.erase(it);
    finish(i, collect(scratch_[i], status));
    if (!options_.keep_scratch) remove_scratch_dir(scratch_[i]);
  }

  // Ends the children, removes their scratch directories and ends the run
  // by the signal that interrupted it.
  [[noreturn]] void give_up() {
    const int signal_number = interrupted_by;
    for (const auto& [pid, i] : running_) ::kill(pid, SIGTERM);
    for (const auto& [pid, i] : running_) {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (!options_.keep_scratch) remove_scratch_dir(scratch_[i]);
    }
    progress_.wipe();
    std::fflush(stdout);
    default_interrupts();
    ::raise(signal_number);
    posixio::end_run(posixio::exit_status::failure);
  }

  void report(std::size_t i) {
    const trace_outcome& o = *outcomes_[i];
    const std::string& trace = options_.traces[i];
    progress_.wipe();
    if (options_.verbose) {
      put(stderr, "==> " + trace + " <==");
      if (!o.transcript.empty()) put(stderr, o.transcript);
      if (!o.errors.empty()) put(stderr, o.errors);
    }
    if (o.skipped) {
      ++skips_;
      if (!options_.quiet) put(stderr, "instcor: " + trace + ": skipped: a response file, not a trace");
    } else if (o.corrected) {
      if (!options_.quiet) {
        std::size_t at = 0;
        while (at < o.warnings.size()) {
          const std::size_t end = o.warnings.find('\n', at);
          put(stderr, "instcor: " + trace + ": warning: " + o.warnings.substr(at, end - at));
          at = end == std::string::npos ? o.warnings.size() : end + 1;
        }
        std::printf("%s %s %s\n", trace.c_str(), outputs_[i].c_str(), o.result.c_str());
        std::fflush(stdout);
      }
    } else {
      ++failures_;
      put(stderr, "instcor: " + trace + ": not corrected: " + o.cause);
    }
    std::fflush(stderr);
  }

  const command_line& options_;
  const std::vector<std::string>& outputs_;
  std::vector<std::optional<trace_outcome>> outcomes_;
  std::vector<std::string> scratch_;
  std::map<pid_t, std::size_t> running_;
  progress_line progress_;
  std::size_t next_ = 0, reported_ = 0, done_ = 0, failures_ = 0, skips_ = 0;
};

}  // namespace

int correct_traces(const command_line& options, const std::vector<std::string>& outputs) {
  return batch(options, outputs).run();
}

}  // namespace instcor
