#pragma once
// The traces a command line names. A SAC file is one trace; a miniSEED
// file, recognised by its content, is one trace per channel
// (NET.STA.LOC.CHA), named FILE:NET.STA.LOC.CHA in the lines of the run
// and going by NET.STA.LOC.CHA.sac beside the file in the outputs' names.
// A channel whose records do not join, or a miniSEED file that cannot be
// read, is a trace that fails with its cause while the others go on.
#include <optional>
#include <string>
#include <vector>

#include "mseedio/channel_id.h"

namespace instcor {

struct trace_input {
  std::string file;  // as named on the command line
  std::optional<mseedio::channel_id> channel;  // set for a channel of a miniSEED file
  std::string name;  // FILE, or FILE:NET.STA.LOC.CHA
  // The SAC file the trace goes by when its output is named: FILE itself,
  // or NET.STA.LOC.CHA.sac in FILE's directory.
  std::string trace_file;
  // Why it cannot be corrected, known as the file is listed; empty otherwise.
  std::string failure;
  // A channel's samples, and the samples of every channel of its file,
  // which are decoded together when the channel is read.
  long long samples = 0;
  long long file_samples = 0;
};

// Every miniSEED file is read once to list its channels.
std::vector<trace_input> trace_inputs(const std::vector<std::string>& traces);

}  // namespace instcor
