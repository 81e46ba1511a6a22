#pragma once
// The question "continue? (y/n): " after a header field that cannot be read
// or set. At the dialogue it is asked; with supplied answers the
// station coordinates, which the correction does not use, only warn, and any
// other failure ends the trace with its cause.
#include <string_view>

namespace instcor {

// name: the header field in lower case ("stla").
void continue_or_give_up(int nerr, std::string_view name);

}  // namespace instcor
