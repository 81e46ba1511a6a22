#pragma once
// The ways a dialogue ends early, from wherever it asks: each throws
// posixio::run_ended, which main turns into the end of the run.
#include <string_view>

namespace freeform {

// "STOP " and the message as one line on the error stream; exit status 0.
[[noreturn]] void stop(std::string_view message);
// No output; exit status 0.
[[noreturn]] void stop();
// One line on the error stream; exit status posixio::exit_status::input_error.
// For unreadable answers and list values, and files that cannot be opened.
[[noreturn]] void input_error(std::string_view message);

}  // namespace freeform
