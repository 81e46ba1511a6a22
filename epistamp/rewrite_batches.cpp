#include "epistamp/rewrite_batches.h"

#include <cstring>
#include <utility>

#include "epistamp/run_log.h"
#include "freeform/fixed_text.h"
#include "freeform/output.h"
#include "traceio/sac.h"

namespace epistamp {
namespace {

// Workers: enough to keep the disk busy, few enough for a shared machine.
constexpr std::size_t workers = 8;
// A batch: enough files for their syncs to be taken together, few enough
// bytes to hold them in memory.
constexpr std::size_t files_in_a_batch = 64;
constexpr std::size_t bytes_in_a_batch = std::size_t{256} << 20;

std::string write_failure(int nerr, int system_error) {
  if (system_error == 0) return "write failed: " + traceio::error_text(nerr);
  return std::string("write failed: ") + std::strerror(system_error);
}

}  // namespace

rewrite_batches::rewrite_batches(const event_record& event, const date_time& origin, int log)
    : event_(event), origin_(origin), log_(log), pool_(workers) {}

void rewrite_batches::add(const std::string& name) {
  std::optional<file_identity> identity = identity_of(name);
  const std::size_t size = identity ? static_cast<std::size_t>(identity->size) : 0;
  bool again = false;
  for (const std::optional<file_identity>& earlier : identities_)
    again = again || (identity && earlier && identity->same_file(*earlier));
  if (again || (!names_.empty() && bytes_ + size > bytes_in_a_batch)) {
    run_batch();
    // The batch may have put a new file in place under this name.
    identity = identity_of(name);
  }
  names_.push_back(name);
  identities_.push_back(identity);
  bytes_ += size;
  if (names_.size() >= files_in_a_batch) run_batch();
}

void rewrite_batches::run_batch() {
  std::vector<std::optional<trace_job>> jobs(names_.size());
  pool_.run(jobs.size(), [&](std::size_t i) { jobs[i].emplace(stamp_trace(names_[i], event_, origin_)); });
  pool_.run(jobs.size(), [&](std::size_t i) {
    if (jobs[i]->write) jobs[i]->write->sync_data();
  });
  std::string log_blocks;
  for (const std::optional<trace_job>& job : jobs) log_blocks += job->log_block;
  if (!log_blocks.empty()) log_text(log_, log_blocks);
  for (std::optional<trace_job>& job : jobs) report(*job, job->write ? job->write->commit() : 0);
  // Letting go of a replaced file frees it: side by side too.
  pool_.run(jobs.size(), [&](std::size_t i) { jobs[i].reset(); });
  names_.clear();
  identities_.clear();
  bytes_ = 0;
}

void rewrite_batches::report(trace_job& job, int nerr) {
  if (!job.write) {
    if (!job.passed_over) all_stamped_ = false;
    job.report.write();
    return;
  }
  const traceio::trace_write& w = *job.write;
  if (nerr == 0) {
    directories_.insert(w.directory());
  } else {
    const std::string path(freeform::without_trailing_blanks(job.name));
    job.report.err(traceio::error_line(nerr, path));
    job.report.out(freeform::format_line("ERROR writing sac-file:", nerr));
    job.report.err(not_stamped(job.name, write_failure(nerr, w.system_error())));
    all_stamped_ = false;
  }
  job.report.write();
}

bool rewrite_batches::finish() {
  if (!names_.empty()) run_batch();
  for (const std::string& directory : directories_) posixio::sync_directory(directory);
  directories_.clear();
  return all_stamped_;
}

}  // namespace epistamp
