#pragma once
// What the command line does for one trace, in a process of its own: it
// finds the response file, prepares the private scratch directory, hands
// the dialogue's answers to the same run the dialogue makes, and puts the
// output in place. What it found is left in the scratch directory for the
// batch to report.
#include <string>
#include <string_view>

#include "instcor/command_line.h"

namespace instcor {

struct trace_job {
  std::string trace;    // as named on the command line
  std::string output;   // where its output goes
  std::string scratch;  // its scratch directory, an absolute path
};

// The files a job leaves in its scratch directory.
namespace job_file {
inline constexpr std::string_view transcript = "transcript";  // the dialogue, standard output of the run
inline constexpr std::string_view errors = "errors";          // standard error of the run
inline constexpr std::string_view cause = "cause";            // why the trace was not corrected
inline constexpr std::string_view warnings = "warnings";
inline constexpr std::string_view result = "result";          // written last, once the output is in place
}  // namespace job_file

// Runs in the child process and ends it: exit status 0 once the output is
// in place.
[[noreturn]] void run_trace_job(const trace_job& job, const command_line& options);

}  // namespace instcor
