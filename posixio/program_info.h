#pragma once
// The two questions every program answers the same way: -h/--help gives
// its usage on standard output, -V/--version its name and the project's
// version; both end the run with status 0.
#include <string_view>

namespace posixio {

// The project's version, as CMake's PROJECT_VERSION.
std::string_view project_version();

// When the first argument is -h, --help, -V or --version, answers it and
// ends the run; otherwise returns.
void answer_help_or_version(int argc, char** argv, std::string_view program, std::string_view usage);

}  // namespace posixio
