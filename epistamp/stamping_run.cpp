#include "epistamp/stamping_run.h"

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "epistamp/date_time.h"
#include "epistamp/eqinfo_reader.h"
#include "epistamp/event.h"
#include "epistamp/event_list_reader.h"
#include "epistamp/header_update.h"
#include "epistamp/name_field.h"
#include "epistamp/origin_time.h"
#include "epistamp/run_log.h"
#include "freeform/output.h"
#include "freeform/stop.h"
#include "freeform/text_file.h"
#include "posixio/file_io.h"
#include "posixio/file_size_signal.h"
#include "traceio/sac.h"

namespace epistamp {

namespace {

constexpr int max_samples = 20000000;

// Every trace of the run is read into this one buffer in turn.
float trace_samples[max_samples];

bool file_exists(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0;
}

event_record read_event(const char* list) {
  std::string text;
  if (!freeform::read_text_file(list, text))
    freeform::input_error(std::string("epistamp: cannot open \"") + list + "\"");
  event_record event;
  std::string problem;
  const bool ok = std::string_view(list) == "event.list" ? read_event_list(text, event, problem)
                                                         : read_eqinfo(text, event, problem);
  if (!ok) freeform::input_error("epistamp: " + problem);
  return event;
}

void log_text(int log, std::string_view text) {
  if (append_to_log(log, text)) return;
  posixio::write_all(2, std::string("epistamp: cannot write to \"") + log_name + "\"\n");
}

std::string run_lines(const event_record& e) {
  return freeform::format_line(std::string(43, '-')) +
         freeform::format_line(e.latitude, e.longitude, e.value3, e.depth, e.year, e.jday, e.hour,
                         e.minute, e.seconds, e.mb, e.ms, e.value12, e.value13, e.month, e.day);
}

// Reads, stamps and writes back one trace; false when it was left as it was.
bool stamp_trace(const char* argument, const event_record& event, const date_time& origin,
                 int log, std::string& log_block) {
  const name_field name(argument);
  int count = 0;
  float begin = 0.0f;
  float delta = 0.0f;
  int nerr = 0;
  traceio::rsac1(name.view(), trace_samples, count, begin, delta, max_samples, nerr);
  if (nerr == traceio::err_cut) {
    freeform::say("ERROR: more than 20000000 samples, not stamped: ", name);
    return false;
  }
  if (nerr > 0) {
    freeform::say("ERROR reading sac-file:", nerr);
    return false;
  }

  log_block.clear();
  const stamp_result result =
      update_header(event, origin, name, trace_read{count, begin, delta}, log_block);
  log_text(log, log_block);
  if (result != stamp_result::stamped) return false;

  freeform::say("writing sac file ", name);
  traceio::wsac0(name.view(), nullptr, trace_samples, nerr);
  if (nerr != 0) {
    freeform::say("ERROR writing sac-file:", nerr);
    return false;
  }
  return true;
}

}  // namespace

posixio::exit_status stamping_run(int argc, char** argv) {
  // Beyond a file-size limit a write then fails and is reported, instead of
  // ending the run halfway.
  const posixio::file_size_signal_ignored for_the_whole_run;

  const bool have_event_list = file_exists("event.list");
  const bool have_eqinfo = file_exists("eqinfo");
  if (!have_event_list && !have_eqinfo) {
    freeform::say("create \"event.list\" or \"eqinfo (NEIC)\" first");
    return posixio::exit_status::success;
  }
  const event_record event = read_event(have_event_list ? "event.list" : "eqinfo");
  const date_time origin = origin_time_of(event);

  const int log = open_log();
  if (log < 0) freeform::input_error(std::string("epistamp: cannot open \"") + log_name + "\" for appending");
  log_text(log, run_lines(event));

  bool all_stamped = true;
  std::string log_block;
  for (int i = 1; i < argc; ++i)
    all_stamped = stamp_trace(argv[i], event, origin, log, log_block) && all_stamped;
  return all_stamped ? posixio::exit_status::success : posixio::exit_status::failure;
}

}  // namespace epistamp
