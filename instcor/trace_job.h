#pragma once
// What the command line does for one trace: it reads the trace and checks
// it, finds the response file, prepares the private scratch directory,
// fills a correction request from the options, corrects and puts the
// output in place. Safe to run for several traces at once in threads.
#include <string>
#include <vector>

#include "instcor/command_line.h"
#include "instcor/memory_budget.h"
#include "instcor/trace_inputs.h"

namespace instcor {

struct trace_job {
  const trace_input& trace;  // as the command line names it
  std::string output;   // where its output goes
  std::string kept;     // with --keep-scratch: its scratch directory, kept
  // The processors its response may be evaluated on: those of -j that no
  // other trace of the run is given.
  std::size_t evaluation_threads = 1;
};

struct trace_report {
  bool corrected = false;
  bool skipped = false;  // a response file or evalresp's output, named with the traces
  std::string result;    // unit, band edges, peak
  std::string cause;     // why it was not corrected
  std::vector<std::string> warnings;
  // Warnings said once in a run, by the first trace reported with them.
  std::vector<std::string> once_warnings;
  std::string transcript;  // the dialogue's lines of the correction, for -v
};

class batch_guard;

trace_report run_trace_job(const trace_job& job, const command_line& options, memory_budget& budget,
                           batch_guard& guard);

}  // namespace instcor
