#pragma once
// instcor's dialogue: the questions of a run and the answers it shows,
// around one correction (correct.h). The dialogue keeps its own state: the
// info level, the trace-file layer's header in memory (traceio/sac.h) while
// it reads the trace, and its scratch files in /tmp under the user's name.
#include <string_view>

#include "freeform/fixed_text.h"
#include "instcor/work_arrays.h"
#include "posixio/failure.h"
#include "specaid/specaid.h"

namespace instcor {

using specaid::cfloat;

// The info level: 1 selects the long prompts, explanations and reports,
// any other value the short forms.
extern int information;

// Where the dialogue keeps its scratch spectra and the sac command file.
inline constexpr std::string_view dialogue_scratch_directory = "/tmp/";

// The scratch files a run leaves behind, personal to the user: "specd.",
// "specr.", "spec." and "smac." followed by the first 8 characters of USER,
// each held in a 20-character field, in /tmp.
using scratch_name = freeform::fixed_text<20>;

inline constexpr std::string_view trace_spectrum_prefix = "specd.";
inline constexpr std::string_view response_spectrum_prefix = "specr.";
inline constexpr std::string_view result_spectrum_prefix = "spec.";
inline constexpr std::string_view command_file_prefix = "smac.";

scratch_name scratch_file(std::string_view prefix, const freeform::fixed_text<8>& user);

// USER cut to 8 characters or blank-padded; all blanks when it is not set.
freeform::fixed_text<8> user_from_environment();

// The whole dialogue. A run the dialogue itself ends early (an answer
// "n" to continue?, the end of the answers) ends through
// posixio::run_ended; any other end is the failure returned.
posixio::status run();

}  // namespace instcor
