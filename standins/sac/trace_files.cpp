#include "standins/sac/trace_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "traceio/read_header.h"
#include "traceio/sac.h"

namespace standins::sac {
namespace {

void report_unread(const std::string& name, int nerr) {
  std::fprintf(stderr, "cannot read %s (error %d), skipped\n", name.c_str(), nerr);
}

std::int32_t header_int(const traceio::header& h, std::string_view field) {
  std::optional<traceio::field_info> f = traceio::find_field(field);
  return static_cast<std::int32_t>(h.words[static_cast<std::size_t>(f->word)]);
}

std::optional<trace_in_memory> read_trace(const std::string& name) {
  traceio::header h{};
  int nerr = 0;
  traceio::read_header(name, h, nerr);
  if (nerr != 0) {
    report_unread(name, nerr);
    return std::nullopt;
  }
  int npts = header_int(h, "NPTS");
  trace_in_memory trace{name, {}, std::vector<float>(static_cast<std::size_t>(std::max(npts, 1)))};
  int count = 0;
  float begin = 0.0f, interval = 0.0f;
  traceio::rsac1(name, trace.samples.data(), count, begin, interval, npts, nerr);
  if (nerr > 0) {
    report_unread(name, nerr);
    return std::nullopt;
  }
  trace.samples.resize(static_cast<std::size_t>(count));
  trace.header = traceio::current_header();
  return trace;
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
  if (header_int(trace.header, "LOVROK") == 0) {
    std::fprintf(stderr, "%s may not be overwritten (LOVROK is false), not written\n",
                 trace.name.c_str());
    return false;
  }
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
