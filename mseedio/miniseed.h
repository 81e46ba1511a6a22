#pragma once
// miniSEED files (SEED 2.4 data records, read through libmseed) as traces:
// every channel (NET.STA.LOC.CHA) of a file is one trace, its records
// joined in time order into one evenly spaced series of float samples
// (Steim-1, Steim-2, 16- and 32-bit integers, 32- and 64-bit floats), with
// the SAC header a trace file of it holds (see channel_header.h). A
// channel whose records do not join fails alone; the others are read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mseedio/channel_id.h"
#include "mseedio/errors.h"
#include "traceio/trace.h"

namespace mseedio {

struct channel_trace {
  channel_id id;
  std::optional<traceio::trace> trace;  // the channel's trace, when it could be made
  // Why it could not: "gap of 10 s at 2024-04-09T01:02:39.506800",
  // "overlap of 0.05 s at ...", "record at byte 1024 is cut short (300 of
  // 512 bytes)", "record at byte 512 cannot be decoded (...)", "sample
  // rate changes from 20 to 40 Hz at ...", "holds text, not samples",
  // "holds no samples".
  std::string failure;
  bool ok() const { return trace.has_value(); }
};

struct miniseed_file {
  // 0, or what kept the whole file from being read: err_no_such_file,
  // err_not_miniseed (the file does not begin with a record), err_bad_record
  // (bytes within the file hold no record, so the records after them are
  // lost: no channel is given, none could be trusted to be whole).
  int error = 0;
  std::string failure;  // the error's text ("no miniSEED record at byte 1536")
  std::vector<channel_trace> channels;  // in the order of their first records
};

// The first bytes of a file begin a miniSEED data record: a valid fixed
// header whose length is known from its blockette 1000 (or from the next
// record's header within the bytes given). 64 bytes suffice for records
// with blockette 1000 first.
bool is_miniseed(std::string_view first_bytes);

// The traces of a file's content, and of the file at path (used without
// its trailing blanks).
miniseed_file read_miniseed(std::string bytes);
miniseed_file read_traces(std::string_view path);

}  // namespace mseedio
