#pragma once
// Reading a trace file of either kind, recognised by its content: a
// miniSEED file gives one trace per channel, a SAC file its one trace.
#include <string>
#include <string_view>
#include <vector>

#include "mseedio/miniseed.h"

namespace mseedio {

enum class trace_format { sac, miniseed };

struct trace_file {
  trace_format format = trace_format::sac;
  // 0, or what kept the whole file from being read: for SAC the trace-file
  // layer's numbers (108, 1317, 1380, 1381; failure stays empty, the
  // caller words them as it words any SAC read), for miniSEED those of
  // miniseed_file with their text.
  int error = 0;
  std::string failure;
  // miniSEED: each channel, read or failed; SAC: the one trace, named by
  // the codes of its header.
  std::vector<channel_trace> traces;
};

// The file at path (without its trailing blanks) is a regular file that
// begins with a miniSEED record. Pipes and devices, whose first bytes
// cannot be looked at and read again, are never taken for miniSEED.
bool is_miniseed_file(std::string_view path);

trace_file read_trace_file(std::string_view path);

}  // namespace mseedio
