#pragma once
// Numbers as response files write them: decimal text with an optional sign
// and exponent, nothing before or after.
#include <string_view>

namespace standins::evalresp {

// A finite real number ("+1.5", ".1", "-2E-03").
bool parse_real(std::string_view text, double& value);
// A whole number that fits an int.
bool parse_whole(std::string_view text, int& value);

}  // namespace standins::evalresp
