/*
 * Corrects a batch of traces in several threads and reports them from the calling thread in the
 * order they were given. Workers draw trace indices from an atomic counter and store each report
 * in the slot of its index; run() waits for the slots one after the other, so a slow trace holds
 * back the lines of later ones but not their work. Interrupts are blocked before the first worker
 * starts, because a new thread inherits the signal mask. One mutex covers the report slots and the
 * count of finished traces, while the failure and skip counts belong to the reporting thread
 * alone.
 */
#include "instcor/batch.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <thread>

#include "instcor/batch_guard.h"
#include "instcor/memory_budget.h"
#include "instcor/regular_input.h"
#include "instcor/trace_job.h"
#include "posixio/file_io.h"
#include "traceio/response_companion.h"
#include "traceio/trace.h"

namespace instcor {

namespace {

namespace fs = std::filesystem;

constexpr int interrupts[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : interrupts) sigaddset(&set, s);
  return set;
}

// An interrupt is taken in one place: every thread of the batch starts
// with the interrupts blocked, and a thread of its own waits for them. It
// ends the outside programs, removes the scratch directories and then ends
// the run by that signal, without waiting for the traces in work: no output
// is put in place after it (batch_guard), so each output there is whole.
// The guard outlives the batch, for an interrupt that comes at its very end.
void watch_interrupts(const std::shared_ptr<batch_guard>& guard) {
  const sigset_t set = interrupt_set();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([guard, set] {
    int signal_number = 0;
    while (::sigwait(&set, &signal_number) != 0) {
    }
    // The clean-up comes first, while the signal is still blocked. The default action must be back
    // and the signal unblocked before raise(), or the signal would merely stay pending and the
    // process would not end by it.
    guard->stop();
    ::signal(signal_number, SIG_DFL);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal_number);
  }).detach();
}

// The affinity mask counts the processors this process may run on, which can be fewer than the
// machine has. The count of online processors serves only when the mask cannot be read, and the
// result is at least 1 either way.
int processors() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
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
  // Writes nothing unless a progress line is showing, so that no escape codes reach a standard
  // error that is not a terminal.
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
  batch(const command_line& options, const std::vector<trace_input>& traces, const std::vector<std::string>& outputs)
      : options_(options),
        traces_(traces),
        outputs_(outputs),
        kept_(kept_scratch_dirs(options, traces)),
        reports_(traces.size()),
        budget_(options.memory.value_or(default_memory_budget())),
        guard_(std::make_shared<batch_guard>()),
        progress_(traces.size() > 1 && ::isatty(2)) {}

  int run() {
    const std::size_t total = traces_.size();
    const std::size_t processors_of_run = static_cast<std::size_t>(options_.jobs > 0 ? options_.jobs : processors());
    // With 2 traces and -j 8, jobs is 2 and each trace gets 8 / 2 = 4 evaluation threads; with 3
    // traces it gets 8 / 3 = 2, rounded down. The value is set before the workers start, as they
    // read it without the lock.
    const std::size_t jobs = std::min(total, processors_of_run);
    // -j counts processors: those no trace takes go to evaluating responses.
    evaluation_threads_ = std::max<std::size_t>(1, processors_of_run / std::max<std::size_t>(1, jobs));
    watch_interrupts(guard_);
    std::vector<std::thread> workers;
    // The traces wait for the threads there are; without any, none is done.
    try {
      for (std::size_t j = 0; j < jobs; ++j) workers.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      if (workers.empty()) throw;
    }
    for (std::size_t reported = 0; reported < total; ++reported) {
      const trace_report report = wait_for(reported);
      report_one(reported, report);
      // The count can run ahead of the traces reported so far, since later ones may have finished
      // already.
      progress_.show(done_count(), total);
    }
    for (std::thread& w : workers) w.join();
    progress_.wipe();
    if (!options_.quiet)
      std::printf("%zu corrected, %zu failed%s\n", total - failures_ - skips_, failures_,
                  skips_ > 0 ? (", " + std::to_string(skips_) + " skipped").c_str() : "");
    std::fflush(stdout);
    // A skipped trace is no failure and leaves the exit status at 0.
    return failures_ == 0 ? 0 : 1;
  }

 private:
  void work() {
    for (;;) {
      // The atomic increment gives each index to exactly one worker; an index past the end tells
      // the worker to finish.
      const std::size_t i = next_++;
      if (i >= traces_.size()) return;
      trace_report report = correct_one(i);
      {
        // The lock covers only the storing of the report, so corrections run side by side.
        std::lock_guard lock(mutex_);
        reports_[i] = std::move(report);
        ++done_;
      }
      finished_.notify_all();
    }
  }

  // No lack of memory ends a worker: it is that trace's failure.
  trace_report correct_one(std::size_t i) {
    // An exception that left a thread's function would end the whole process. This catches an
    // allocation that fails outside the try block of correct_named or within its handler.
    try {
      return correct_named(i);
    } catch (const std::bad_alloc&) {
      trace_report failed;
      failed.cause = "not enough memory";
      return failed;
    }
  }

  trace_report correct_named(std::size_t i) {
    const trace_input& trace = traces_[i];
    if (!trace.failure.empty()) {
      trace_report failed;
      failed.cause = trace.failure;
      return failed;
    }
    // Only an entry without a channel is tested for being a response file; one that names a
    // channel goes straight to the job.
    if (!trace.channel && traceio::is_response_companion(trace.file)) {
      trace_report skipped;
      skipped.skipped = true;
      return skipped;
    }
    try {
      return run_trace_job({trace, outputs_[i], kept_.empty() ? std::string() : kept_[i], evaluation_threads_},
                           options_, budget_, *guard_);
    } catch (const std::exception& e) {
      trace_report failed;
      failed.cause = e.what();
      return failed;
    }
  }

  trace_report wait_for(std::size_t i) {
    std::unique_lock lock(mutex_);
    // The predicate also covers a report stored before the wait began, whose notification is
    // already past.
    finished_.wait(lock, [&] { return reports_[i].has_value(); });
    trace_report report = std::move(*reports_[i]);
    // Emptying the slot frees the transcript and warnings early. It also means each index can be
    // waited for only once: a second wait would never end.
    reports_[i].reset();
    return report;
  }

  std::size_t done_count() {
    std::lock_guard lock(mutex_);
    return done_;
  }

  void report_one(std::size_t i, const trace_report& o) {
    const std::string& trace = traces_[i].name;
    progress_.wipe();
    if (options_.verbose) {
      put(stderr, "==> " + trace + " <==");
      if (!o.transcript.empty()) put(stderr, o.transcript);
    }
    if (o.skipped) {
      ++skips_;
      if (!options_.quiet) put(stderr, "instcor: " + trace + ": skipped: a response file, not a trace");
    } else if (o.corrected) {
      if (!options_.quiet) {
        // A warning of this kind appears once in the batch, under the first corrected trace in
        // input order that carries it, whichever thread finished first.
        for (const std::string& w : o.once_warnings)
          if (said_once_.insert(w).second) put(stderr, "instcor: " + trace + ": warning: " + w);
        for (const std::string& w : o.warnings) put(stderr, "instcor: " + trace + ": warning: " + w);
        std::printf("%s %s %s\n", trace.c_str(), outputs_[i].c_str(), o.result.c_str());
        std::fflush(stdout);
      }
    } else {
      // Failures are printed even with --quiet.
      ++failures_;
      put(stderr, "instcor: " + trace + ": not corrected: " + o.cause);
    }
    std::fflush(stderr);
  }

  const command_line& options_;
  const std::vector<trace_input>& traces_;
  const std::vector<std::string>& outputs_;
  const std::vector<std::string> kept_;
  std::vector<std::optional<trace_report>> reports_;
  memory_budget budget_;
  std::size_t evaluation_threads_ = 1;
  std::shared_ptr<batch_guard> guard_;
  progress_line progress_;
  std::atomic<std::size_t> next_{0};
  std::mutex mutex_;
  std::condition_variable finished_;
  std::size_t done_ = 0, failures_ = 0, skips_ = 0;
  std::set<std::string> said_once_;
};

}  // namespace

std::vector<std::string> kept_scratch_dirs(const command_line& options, const std::vector<trace_input>& traces) {
  std::vector<std::string> dirs;
  if (!options.keep_scratch) return dirs;
  std::map<std::string, int> seen;
  for (const trace_input& trace : traces) {
    const std::string name = fs::path(trace.trace_file).filename().string();
    // Traces a/x.sac and b/x.sac share the name x.sac: the first counts 1 and keeps it, the second
    // counts 2 and becomes x.sac-2.
    const int times = ++seen[name];
    const std::string unique = times == 1 ? name : name + "-" + std::to_string(times);
    dirs.push_back((fs::absolute(*options.keep_scratch) / unique).string());
  }
  return dirs;
}

int correct_traces(const command_line& options, const std::vector<trace_input>& traces,
                   const std::vector<std::string>& outputs) {
  return batch(options, traces, outputs).run();
}

}  // namespace instcor
