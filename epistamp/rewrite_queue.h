#pragma once
// The rewrites of a run, overlapped. Each stamped trace is written to its
// temporary file and synced in a thread of its own while the run reads
// and stamps the next ones; the traces are then put in place in the order
// of the command line, and each directory is synced once for all its
// files. So every file stays atomic and durable, but the run waits for
// the disk once for several files rather than twice for each. What the
// run says about each file is written once its rewrite is done, in the
// order of the files.
#include <cstddef>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "epistamp/trace_job.h"
#include "traceio/trace.h"

namespace epistamp {

class rewrite_queue {
 public:
  // At most `traces` rewrites, holding at most `bytes` of samples (but at
  // least one trace), are under way at a time.
  rewrite_queue(std::size_t traces, std::size_t bytes);
  ~rewrite_queue();
  rewrite_queue(const rewrite_queue&) = delete;
  rewrite_queue& operator=(const rewrite_queue&) = delete;

  // Before a file is read again: its earlier rewrite must be in place.
  void settle(const std::optional<file_identity>& file);
  // Starts the rewrite of a stamped job; a job without a trace only waits
  // its turn to report.
  void add(trace_job job);
  // Waits for every rewrite, reports, syncs the directories. True when
  // every file of the run was stamped and written.
  bool finish();

 private:
  struct pending {
    trace_job job;
    std::optional<std::future<traceio::trace_write>> write;
    std::size_t bytes = 0;
  };
  void retire_oldest();

  std::size_t max_traces_;
  std::size_t max_bytes_;
  std::size_t bytes_ = 0;
  std::deque<pending> queue_;
  std::set<std::string> directories_;
  bool all_stamped_ = true;
};

}  // namespace epistamp
