/*
 * Counts characters up to the first blank, so "ab cd" with n = 10 gives 2.
 */
#include "instcor/getend.h"

#include <cstddef>

namespace instcor {

void getend(std::string_view text, int& position, int n) {
  int length = 0;
  while (length < n && static_cast<std::size_t>(length) < text.size() && text[length] != ' ')
    ++length;
  position = length;
}

}  // namespace instcor
