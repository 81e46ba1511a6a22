/*
 * Brings files into memory as traces and writes traces back under the names they were read from.
 * Reading reports a file that fails and carries on, so the result keeps the order of the names but
 * can be shorter than their list.
 */
#include "standins/sac/trace_files.h"

#include <cstdio>
#include <optional>

#include "traceio/sac.h"
#include "traceio/trace.h"

namespace standins::sac {
namespace {

void report_unread(const std::string& name, int nerr) {
  std::fprintf(stderr, "cannot read %s (error %d), skipped\n", name.c_str(), nerr);
}

// Reads the file once through the core, then takes it in as rsac1 would.
std::optional<trace_in_memory> read_trace(const std::string& name) {
  traceio::outcome<traceio::trace> read = traceio::read_trace(name, traceio::sources::streams_too);
  int nerr = read.error();
  if (nerr == 0) traceio::adopt_trace(name, *read, nerr);
  // Either step above can set the error, so one test after both covers a failed read and a failed
  // adoption.
  if (nerr != 0) {
    report_unread(name, nerr);
    return std::nullopt;
  }
  return trace_in_memory{name, read->header, std::move(read->samples)};
}

// A file may be overwritten unless LOVROK says false; one that left it
// unset may.
bool may_be_overwritten(const traceio::header& h) {
  // The unset case is tested first, so the logical value is asked for only when there is one.
  return h.is_undefined(traceio::field::LOVROK) || h.logical(traceio::field::LOVROK);
}

}  // namespace

std::vector<trace_in_memory> read_traces(const std::vector<std::string>& names) {
  std::vector<trace_in_memory> traces;
  for (const std::string& name : names)
    if (std::optional<trace_in_memory> trace = read_trace(name))
      traces.push_back(std::move(*trace));
  return traces;
}

bool write_back(const trace_in_memory& trace) {
  // A refusal returns false just as a failed write does, so it also counts towards a failed run.
  if (!may_be_overwritten(trace.header)) {
    std::fprintf(stderr, "%s may not be overwritten (LOVROK is false), not written\n",
                 trace.name.c_str());
    return false;
  }
  // The write call is not given a header, so the trace's own must be made the current one first;
  // otherwise the samples would go out with whatever header was there before.
  traceio::current_header() = trace.header;
  int nerr = 0;
  traceio::wsac0(trace.name, nullptr, trace.samples.data(), nerr);
  if (nerr != 0) {
    std::fprintf(stderr, "cannot write %s (error %d)\n", trace.name.c_str(), nerr);
    return false;
  }
  return true;
}

}  // namespace standins::sac
