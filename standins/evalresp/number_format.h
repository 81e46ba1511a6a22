#pragma once
// Numbers as the evaluator writes them: 9 significant digits in the
// general form of std::to_chars (plain for decimal exponents -4 .. 8,
// otherwise d.dddddddde+XX; trailing zeros dropped), written without the
// general conversion's cost for the common magnitudes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace standins::evalresp {

// Appends exactly the characters of std::to_chars(general, precision 9).
void append_number_text(std::string& out, double value);

// The longest of those texts: "-d.dddddddde-XXX".
constexpr std::size_t number_text_bound = 16;
// The bytes at the start of a text that its writer may fill: whole words
// are stored past the text's end, which the next text overwrites.
constexpr std::size_t number_text_room = 32;

// The same characters written at `at`, which has room for
// number_text_room bytes; the end of the text, at most number_text_bound
// characters on.
char* write_number_text(char* at, double value);

// The same in two steps, so that a writer can find the digits of a few
// numbers before it writes any of them: their conversions then overlap
// instead of each waiting for where the text before it ended.
struct number_digits {
  double value;
  std::uint32_t digits;  // the 9 significant digits; 0: the general conversion writes the value
  int exponent;          // the decimal exponent of the first of them
};
number_digits digits_of(double value);
// write_number_text(at, n.value), with the same room.
char* write_digits(char* at, const number_digits& n);

}  // namespace standins::evalresp
