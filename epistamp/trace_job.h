#pragma once
// One named trace on its way through a run: read and checked under its
// lock, stamped, its new file written; then its log block appended, its
// new file synced and put in place; and what the run says about it.
#include <sys/types.h>

#include <optional>
#include <string>

#include "epistamp/date_time.h"
#include "epistamp/event.h"
#include "epistamp/file_report.h"
#include "epistamp/name_field.h"
#include "posixio/locked_file.h"
#include "traceio/trace_rewrite.h"

namespace epistamp {

// The file a name leads to (through links), to tell when two names are one
// file, and its size.
struct file_identity {
  dev_t device;
  ino_t inode;
  off_t size;
  bool same_file(const file_identity& other) const {
    return device == other.device && inode == other.inode;
  }
};
std::optional<file_identity> identity_of(const std::string& name);

struct trace_job {
  std::string name;  // the argument, used whole to find the file
  name_field field;  // its first 72 characters, for the log and the terminal
  file_report report;
  std::string log_block;  // its lines for the log; empty when it was not read
  // The file read, still locked until its new content is in place (the
  // trace itself is let go of once written, so that the next trace of the
  // worker reuses its memory), and that new content, written but not yet
  // synced; none when the file is left as it was.
  posixio::locked_file file;
  std::optional<traceio::trace_write> write;
  // A response file or spectrum named with the traces, passed over: not a
  // failure.
  bool passed_over = false;
};

// Reads the trace from the file the caller has locked (open_error: what
// its open gave), stamps it (with distance and azimuths where the station's
// coordinates are known), gives its block for the log and writes its new
// file beside it. The job's report holds what the terminal is told up to
// "writing sac file"; a trace that cannot be read, is too long, is not a
// time series or has a reference time in another year than the event is
// not stamped.
trace_job stamp_trace(const std::string& name, const event_record& event, const date_time& origin,
                      posixio::locked_file locked, int open_error);

// The lines for a file that is not stamped: on the error stream
// "epistamp: NAME: not stamped: CAUSE".
std::string not_stamped(const std::string& name, const std::string& cause);

}  // namespace epistamp
