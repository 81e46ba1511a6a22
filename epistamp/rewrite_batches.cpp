#include "epistamp/rewrite_batches.h"

#include <algorithm>
#include <cstring>
#include <set>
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
// Replaced files kept open until their renames are synced: two batches'
// worth, so that a directory is synced once for many renames while the
// freeing of the files kept, which waits for the disk, comes in pieces.
constexpr std::size_t files_kept_at_most = 2 * files_in_a_batch;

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
  // A file replaced already and named again through another link: it
  // cannot be locked while it is kept.
  if (identity && kept_.count({identity->device, identity->inode}) != 0) release_replaced();
  names_.push_back(name);
  identities_.push_back(identity);
  bytes_ += size;
  if (names_.size() >= files_in_a_batch) run_batch();
}

// The files of a batch locked one after the other in the order of their
// device and inode, with no other lock held: two runs that share files
// then never wait for each other.
void rewrite_batches::lock_files(std::vector<posixio::locked_file>& files, std::vector<int>& errors) const {
  std::vector<std::size_t> order(names_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [this](std::size_t i) {
    const std::optional<file_identity>& id = identities_[i];
    return id ? std::make_pair(id->device, id->inode) : std::make_pair(dev_t{0}, ino_t{0});
  };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  for (std::size_t i : order)
    errors[i] = files[i].open(std::string(freeform::without_trailing_blanks(names_[i])));
}

void rewrite_batches::run_batch() {
  std::vector<posixio::locked_file> files(names_.size());
  std::vector<int> open_errors(names_.size(), 0);
  lock_files(files, open_errors);
  std::vector<std::optional<trace_job>> jobs(names_.size());
  pool_.run(jobs.size(), [&](std::size_t i) {
    jobs[i].emplace(stamp_trace(names_[i], event_, origin_, std::move(files[i]), open_errors[i]));
  });
  pool_.run(jobs.size(), [&](std::size_t i) {
    if (jobs[i]->write) jobs[i]->write->sync_data();
  });
  std::string log_blocks;
  for (const std::optional<trace_job>& job : jobs) log_blocks += job->log_block;
  if (!log_blocks.empty()) log_text(log_, log_blocks);
  std::vector<int> commit_errors(jobs.size(), 0);
  pool_.run(jobs.size(), [&](std::size_t i) {
    if (jobs[i]->write) commit_errors[i] = jobs[i]->write->commit();
  });
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    report(*jobs[i], commit_errors[i]);
    if (!jobs[i]->write || commit_errors[i] != 0) continue;
    replaced_.push_back(std::move(jobs[i]->file));
    kept_.insert({replaced_.back().device(), replaced_.back().inode()});
  }
  names_.clear();
  identities_.clear();
  bytes_ = 0;
  if (replaced_.size() >= files_kept_at_most) release_replaced();
}

void rewrite_batches::release_replaced() {
  for (const std::string& directory : directories_) posixio::sync_directory(directory);
  directories_.clear();
  // Freeing a file waits for the disk: side by side.
  pool_.run(replaced_.size(), [&](std::size_t i) { replaced_[i].release(); });
  replaced_.clear();
  kept_.clear();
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
  release_replaced();
  return all_stamped_;
}

}  // namespace epistamp
