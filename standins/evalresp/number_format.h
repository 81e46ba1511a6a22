#pragma once
// Numbers as the evaluator writes them: 9 significant digits in the
// general form of std::to_chars (plain for decimal exponents -4 .. 8,
// otherwise d.dddddddde+XX; trailing zeros dropped), written without the
// general conversion's cost for the common magnitudes.
#include <cstddef>
#include <string>

namespace standins::evalresp {

// Appends exactly the characters of std::to_chars(general, precision 9).
void append_number_text(std::string& out, double value);

// The longest of those texts: "-d.dddddddde-XXX".
constexpr std::size_t number_text_bound = 16;

// The same characters written at `at`, which has room for
// number_text_bound of them; the end of what was written.
char* write_number_text(char* at, double value);

}  // namespace standins::evalresp
