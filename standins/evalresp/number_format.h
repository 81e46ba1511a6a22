#pragma once
// Numbers as the evaluator writes them: 9 significant digits in the
// general form of std::to_chars (plain for decimal exponents -4 .. 8,
// otherwise d.dddddddde+XX; trailing zeros dropped), written without the
// general conversion's cost for the common magnitudes.
#include <string>

namespace standins::evalresp {

// Appends exactly the characters of std::to_chars(general, precision 9).
void append_number_text(std::string& out, double value);

}  // namespace standins::evalresp
