#include "epistamp/stamping_run.h"

#include <malloc.h>
#include <sys/stat.h>

#include <cerrno>

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "epistamp/command_line.h"
#include "epistamp/date_time.h"
#include "epistamp/eqinfo_reader.h"
#include "epistamp/event.h"
#include "epistamp/event_list_reader.h"
#include "epistamp/origin_time.h"
#include "epistamp/rewrite_batches.h"
#include "epistamp/run_log.h"
#include "epistamp/trace_job.h"
#include "freeform/output.h"
#include "freeform/text_file.h"
#include "posixio/file_io.h"
#include "posixio/file_size_signal.h"
#include "traceio/sac.h"

namespace epistamp {

namespace {

bool file_exists(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0;
}

posixio::run_end input_error(std::string message) {
  return {posixio::exit_status::input_error, std::move(message), {}};
}

// The event of the list, or the end of the run when it cannot be read.
std::variant<event_record, posixio::run_end> read_event(const char* list) {
  std::string text;
  if (!freeform::read_text_file(list, text))
    return input_error(std::string("epistamp: cannot open \"") + list + "\"");
  event_record event;
  std::string problem;
  const bool ok = std::string_view(list) == "event.list" ? read_event_list(text, event, problem)
                                                         : read_eqinfo(text, event, problem);
  if (!ok) return input_error("epistamp: " + problem);
  return event;
}

std::string run_lines(const event_record& e) {
  return freeform::format_line(std::string(43, '-')) +
         freeform::format_line(e.latitude, e.longitude, e.value3, e.depth, e.year, e.jday, e.hour,
                               e.minute, e.seconds, e.mb, e.ms, e.value12, e.value13, e.month,
                               e.day);
}

// The traces of a run take memory of the same sizes one after the other:
// what one frees is kept for the next, not handed back to the system and
// taken afresh, page by page.
void keep_freed_memory() {
  constexpr int largest_kept = 32 << 20;
  ::mallopt(M_MMAP_THRESHOLD, largest_kept);
  ::mallopt(M_TRIM_THRESHOLD, 8 * largest_kept);
}

}  // namespace

posixio::run_end stamping_run(int argc, char** argv) {
  auto command_line = trace_names(argc, argv);
  if (auto* end = std::get_if<posixio::run_end>(&command_line)) return *end;
  const std::vector<std::string>& names = std::get<std::vector<std::string>>(command_line);
  // Beyond a file-size limit a write then fails and is reported, instead of
  // ending the run halfway.
  const posixio::file_size_signal_ignored for_the_whole_run;
  keep_freed_memory();

  const bool have_event_list = file_exists("event.list");
  const bool have_eqinfo = file_exists("eqinfo");
  if (!have_event_list && !have_eqinfo) {
    freeform::say("create \"event.list\" or \"eqinfo (NEIC)\" first");
    return {};
  }
  auto read = read_event(have_event_list ? "event.list" : "eqinfo");
  if (auto* end = std::get_if<posixio::run_end>(&read)) return *end;
  const event_record event = std::get<event_record>(read);
  const date_time origin = origin_time_of(event);

  const int log = open_log();
  if (log < 0)
    return input_error(std::string("epistamp: cannot open \"") + log_name + "\" for appending" +
                       (log == -ELOOP ? ": it is a symbolic link" : ""));
  log_text(log, run_lines(event));

  // The message file is read once, before the workers share it.
  if (!names.empty()) {
    if (posixio::status loaded = traceio::load_messages(); !loaded.ok())
      return loaded.error();
  }
  rewrite_batches rewrites(event, origin, log);
  for (const std::string& name : names) rewrites.add(name);
  if (rewrites.finish()) return {};
  return {posixio::exit_status::failure, {}, {}};
}

}  // namespace epistamp
