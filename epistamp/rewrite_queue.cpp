/*
 * Runs trace writes in tasks of their own and puts the results in place from the calling thread,
 * oldest first. add starts a write and queues it, then retires from the front while a limit is
 * exceeded; retire_oldest waits for the write, commits it and reports. settle and finish go
 * through the same step, so the order of add holds throughout. Directories of committed files are
 * gathered for finish to sync.
 */
#include "epistamp/rewrite_queue.h"

#include <cstring>
#include <utility>

#include "freeform/fixed_text.h"
#include "freeform/output.h"
#include "traceio/sac.h"

namespace epistamp {
namespace {

std::string write_failure(int nerr, int system_error) {
  if (system_error == 0) return "write failed: " + traceio::error_text(nerr);
  return std::string("write failed: ") + std::strerror(system_error);
}

}  // namespace

rewrite_queue::rewrite_queue(std::size_t traces, std::size_t bytes)
    : max_traces_(traces), max_bytes_(bytes) {}

rewrite_queue::~rewrite_queue() { finish(); }

void rewrite_queue::settle(const std::optional<file_identity>& file) {
  if (!file) return;
  // Searched from the newest back, so that no queued rewrite of the file is left; a match at index
  // 2 retires three jobs.
  for (std::size_t i = queue_.size(); i > 0; --i) {
    if (queue_[i - 1].job.identity != file) continue;
    for (std::size_t n = 0; n < i; ++n) retire_oldest();
    return;
  }
}

void rewrite_queue::add(trace_job job) {
  pending p{std::move(job), std::nullopt, 0};
  if (p.job.file) {
    // The task uses this plain pointer, so the job has to live until the write has been waited
    // for.
    const traceio::trace_rewrite* file = p.job.file.get();
    p.bytes = file->trace().samples.size() * sizeof(float) + file->tail_size();
    // Where no thread can be started, the write is made when it is waited for.
    p.write = std::async(std::launch::async | std::launch::deferred, [file, h = p.job.stamped_header] {
      // epistamp writes its traces in the machine's byte order.
      return file->write(h, posixio::replace_mode::user_file,
                         traceio::trace_rewrite::keep_order::machine);
    });
  }
  bytes_ += p.bytes;
  // The byte limit stops at one job, so a trace larger than max_bytes_ can still wait in the
  // queue.
  queue_.push_back(std::move(p));
  while (queue_.size() > max_traces_ || (bytes_ > max_bytes_ && queue_.size() > 1)) retire_oldest();
}

void rewrite_queue::retire_oldest() {
  pending p = std::move(queue_.front());
  queue_.pop_front();
  bytes_ -= p.bytes;
  if (!p.write) {
    if (!p.job.passed_over) all_stamped_ = false;
    p.job.report.write();
    return;
  }
  // Blocks until the task is done, or does the write here if it was deferred.
  traceio::trace_write w = p.write->get();
  const int nerr = w.commit();
  if (nerr == 0) {
    directories_.insert(w.directory());
  } else {
    const std::string path(freeform::without_trailing_blanks(p.job.name));
    p.job.report.err(traceio::error_line(nerr, path));
    p.job.report.out(freeform::format_line("ERROR writing sac-file:", nerr));
    p.job.report.err(not_stamped(p.job.name, write_failure(nerr, w.system_error())));
    all_stamped_ = false;
  }
  p.job.report.write();
}

bool rewrite_queue::finish() {
  while (!queue_.empty()) retire_oldest();
  for (const std::string& directory : directories_) posixio::sync_directory(directory);
  directories_.clear();
  return all_stamped_;
}

}  // namespace epistamp
