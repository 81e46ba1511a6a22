#pragma once
// The options every program of the project has: -h/--help (the usage on
// standard output), -V/--version (the project's version), and -- that ends
// the options so that a file may be named "-x".
#include <string_view>

#include "posixio/failure.h"

namespace posixio {

enum class common_option { none, help, version, end_of_options };

common_option common_option_of(std::string_view argument);

// An argument that looks like an option: "-" followed by something.
bool looks_like_option(std::string_view argument);

// The version of the project the build was made from; -V writes it as
// "PROGRAM (seismo-tools) VERSION".
std::string_view project_version();

// How the run ends when -h or -V is given: success, the answer on standard
// output. And for any other wrong command line: the usage on the error
// stream, as a usage error. Each program's main carries them out.
run_end common_option_answer(common_option option, std::string_view program, std::string_view usage);
run_end usage_error(std::string_view usage);

}  // namespace posixio
