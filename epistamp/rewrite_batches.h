#pragma once
// The rewrites of a run, in batches of files. The files of a batch are
// locked first, in one fixed order (see lock_files). A pool of workers reads,
// stamps and writes the new files of a batch side by side, then syncs
// them side by side, so that the disk takes their syncs together; the run
// then appends the batch's log blocks under one lock of the log, puts the
// new files in place side by side and reports on them in the order of the
// command line. The files replaced are kept open until each directory has
// been synced once for the renames of up to two batches; only then are
// they let go of, which frees them. So every file stays atomic and durable (its data synced
// before its rename, the file it replaces kept until the rename is on
// disk), and the log and the terminal read as if the files had been done
// one by one.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "epistamp/date_time.h"
#include "epistamp/event.h"
#include "epistamp/trace_job.h"
#include "epistamp/worker_pool.h"
#include "posixio/locked_file.h"

namespace epistamp {

class rewrite_batches {
 public:
  rewrite_batches(const event_record& event, const date_time& origin, int log);

  // Takes the next file of the command line; a batch goes when it is full,
  // holds as many bytes as a batch may, or the file is one of it already
  // (its earlier rewrite must be in place before it is read again).
  void add(const std::string& name);
  // Does the last batch and syncs the directories. True when every file of
  // the run was stamped and written (or passed over).
  bool finish();

 private:
  void run_batch();
  void lock_files(std::vector<posixio::locked_file>& files, std::vector<int>& errors) const;
  // What the run says about a job whose new file was put in place (nerr
  // 0) or not.
  void report(trace_job& job, int nerr);
  // Syncs the directories of the renames so far, then lets go of the files
  // they replaced.
  void release_replaced();

  const event_record& event_;
  const date_time& origin_;
  int log_;
  worker_pool pool_;
  std::vector<std::string> names_;
  std::vector<std::optional<file_identity>> identities_;
  std::size_t bytes_ = 0;
  std::set<std::string> directories_;
  std::vector<posixio::locked_file> replaced_;
  std::set<std::pair<dev_t, ino_t>> kept_;  // the files of replaced_
  bool all_stamped_ = true;
};

}  // namespace epistamp
