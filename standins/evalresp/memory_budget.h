#pragma once
// Whether a number of frequencies can be evaluated at all, judged before
// anything is allocated for them.
#include <cstddef>

namespace standins::evalresp {

// About what one frequency costs: its value, the response, the scratch of
// the evaluation and its line of text.
constexpr std::size_t bytes_per_frequency = 128;

// False when n frequencies of bytes_each would need more than the
// machine's memory or the process's address-space or data limit.
bool fits_in_memory(long n, std::size_t bytes_each = bytes_per_frequency);

}  // namespace standins::evalresp
