#pragma once
// The scratch files a run leaves in /tmp, personal to the user:
// "/tmp/specd.", "/tmp/specr.", "/tmp/spec." followed by the first 8
// characters of USER, each held in a 20-character field.
#include <string_view>

#include "freeform/fixed_text.h"

namespace instcor {

using scratch_name = freeform::fixed_text<20>;

inline constexpr std::string_view trace_spectrum_prefix = "/tmp/specd.";
inline constexpr std::string_view response_spectrum_prefix = "/tmp/specr.";
inline constexpr std::string_view result_spectrum_prefix = "/tmp/spec.";

scratch_name scratch_file(std::string_view prefix, const freeform::fixed_text<8>& user);

// USER cut to 8 characters or blank-padded; all blanks when it is not set.
freeform::fixed_text<8> user_from_environment();

}  // namespace instcor
