// The miniSEED reader on arbitrary bytes, from memory and from a file read
// as a trace file of either kind: no crash, and every outcome whole: a
// file that fails gives no channel, a channel either a trace whose header
// fits its samples or the reason it has none.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/memory_file.h"
#include "mseedio/miniseed.h"
#include "mseedio/trace_files.h"

namespace {

void check_channel(const mseedio::channel_trace& c) {
  if (c.ok() == !c.failure.empty()) std::abort();
  if (!c.ok()) return;
  const traceio::header& h = c.trace->header;
  if (h.integer(traceio::field::NPTS) != static_cast<std::int64_t>(c.trace->samples.size()))
    std::abort();
  if (c.trace->samples.empty() || !(h.real(traceio::field::DELTA) > 0) ||
      !traceio::is_evenly_spaced(h) || traceio::data_sections(h) != 1)
    std::abort();
}

void check_file(const mseedio::miniseed_file& file) {
  if (file.error != 0 && (!file.channels.empty() || file.failure.empty())) std::abort();
  for (const mseedio::channel_trace& c : file.channels) check_channel(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  mseedio::miniseed_file in_memory = mseedio::read_miniseed(bytes);
  check_file(in_memory);

  static fuzz::memory_file file;
  const std::string path = file.fill(data, size);
  mseedio::trace_file read = mseedio::read_trace_file(path);
  if (read.format == mseedio::trace_format::miniseed) {
    // Recognised as miniSEED: the same outcome as from memory.
    if (read.error != in_memory.error || read.traces.size() != in_memory.channels.size())
      std::abort();
    for (std::size_t i = 0; i < read.traces.size(); ++i)
      if (read.traces[i].failure != in_memory.channels[i].failure) std::abort();
  }
  for (const mseedio::channel_trace& c : read.traces)
    if (c.ok() == !c.failure.empty()) std::abort();
  return 0;
}
