/*
 * Takes one named trace from a locked file to a newly written one, collecting in a trace_job what
 * the terminal and the log are to be told. The header is checked before the samples are read, so a
 * trace that is turned down costs little. After that a copy of the header is stamped, given its
 * geometry and written. A job that ends early has no write in it, which is how the caller can tell
 * that the file was left alone.
 */
#include "epistamp/trace_job.h"

#include <sys/stat.h>

#include "epistamp/header_update.h"
#include "freeform/fixed_text.h"
#include "geodesy/header_geometry.h"
#include "freeform/output.h"
#include "traceio/response_companion.h"
#include "traceio/sac.h"
#include "traceio/trace_rewrite.h"

namespace epistamp {
namespace {

using traceio::field;

// The most samples a trace may have to be stamped.
constexpr int max_samples = 20000000;

// Only the three spectral and x-y types are turned down; a header with another type code, or none
// set, counts as a time series.
bool is_time_series(const traceio::header& h) {
  static const int real_imaginary = *traceio::enum_code("IRLIM"),
                   amplitude_phase = *traceio::enum_code("IAMPH"), x_y = *traceio::enum_code("IXY");
  const int type = h.code(field::IFTYPE);
  return type != real_imaginary && type != amplitude_phase && type != x_y;
}

// A read that failed: the trace-file layer's own message where it gives
// one, the program's line, and the reason.
void read_failed(trace_job& job, const std::string& path, int nerr) {
  // For a missing file the trace-file layer's line is left out; the other two lines still name the
  // trace and the reason.
  if (nerr != traceio::err_no_such_file) job.report.err(traceio::error_line(nerr, path));
  job.report.out(freeform::format_line("ERROR reading sac-file:", nerr));
  job.report.err(not_stamped(job.name, traceio::error_text(nerr)));
}

// The header checks of a read, in the order the trace-file layer makes
// them; false when the trace is not to be read whole.
bool may_be_stamped(trace_job& job, const std::string& path, const traceio::trace_rewrite& file) {
  if (file.error() != 0) {
    read_failed(job, path, file.error());
    return false;
  }
  const traceio::header& h = file.header();
  if (!traceio::is_evenly_spaced(h)) {
    read_failed(job, path, traceio::err_not_evenly);
    return false;
  }
  // Tested on the header alone, before read_rest has to find memory for the samples.
  if (h.integer(field::NPTS) > max_samples) {
    job.report.out(freeform::format_line("ERROR: more than 20000000 samples, not stamped: ", job.field));
    job.report.err(not_stamped(job.name, "more than 20000000 samples"));
    return false;
  }
  if (!is_time_series(h)) {
    job.report.err(not_stamped(job.name, "not a time series"));
    return false;
  }
  return true;
}

}  // namespace

std::optional<file_identity> identity_of(const std::string& name) {
  // Trailing blanks are cut just as in stamp_trace, so both look at the same file.
  const std::string path(freeform::without_trailing_blanks(name));
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return file_identity{st.st_dev, st.st_ino, st.st_size};
}

std::string not_stamped(const std::string& name, const std::string& cause) {
  return "epistamp: " + name + ": not stamped: " + cause + "\n";
}

trace_job stamp_trace(const std::string& name, const event_record& event, const date_time& origin,
                      posixio::locked_file locked, int open_error) {
  trace_job job{name, name_field(name), {}, {}, {}, {}};
  const std::string path(freeform::without_trailing_blanks(name));
  if (traceio::is_response_companion(path)) {
    job.report.err("epistamp: " + name + ": " + traceio::response_companion_note + "\n");
    // Set so that the run does not count this early return as a failure.
    job.passed_over = true;
    return job;
  }
  // Locked until the rewrite is in place: another rewriter waits.
  traceio::trace_rewrite file(path, std::move(locked), open_error);
  if (!may_be_stamped(job, path, file)) return job;
  if (file.read_rest() != 0) {
    read_failed(job, path, file.error());
    return job;
  }
  // A copy: the changes below reach the file only through write(h).
  traceio::header h = file.trace().header;
  // Taken before update_header is given h to change, so these are the values as read.
  const trace_read values{h.integer(field::NPTS), h.real(field::B), h.real(field::DELTA)};

  const stamp_result result = update_header(event, origin, job.field, values, h, job.log_block);
  if (result == stamp_result::unequal_years) {
    job.report.out(freeform::format_line("ERROR: unequal years"));
    job.report.err(not_stamped(job.name, "unequal years"));
    return job;
  }
  // Follows the stamp, so that it works from the header as stamped.
  geodesy::fill_station_event_geometry(h);
  job.report.out(freeform::format_line("writing sac file ", job.field));
  // The sync is left to the caller, who must do it before the new file is put in place.
  job.write.emplace(file.write(h, posixio::replace_mode::user_file,
                               traceio::trace_rewrite::keep_order::machine,
                               posixio::data_sync::by_caller));
  // Moves the locked file into the job, since the local rewrite ends with this function and the
  // lock has to last longer.
  job.file = file.take_file();
  return job;
}

}  // namespace epistamp
