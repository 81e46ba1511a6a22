#pragma once
// The length of a blank-padded text up to its first blank: the length of a
// file name without embedded blanks held in a field of n characters.
#include <string_view>

namespace instcor {

// position = the number of characters before the first blank among the
// first n (n when there is none). Characters beyond the text count as blanks.
void getend(std::string_view text, int& position, int n);

}  // namespace instcor
