/*
 * Finds the padded transform length by doubling and sizes the correction's one buffer from it.
 */
#include "instcor/work_arrays.h"

namespace instcor {

int transform_length(int samples) {
  int length = 1;
  while (length < samples && length < capacity) length *= 2;
  // 1000 samples give 1024; more than capacity samples still give capacity.
  return length;
}

work_arrays::work_arrays(int length) : length(length), storage(2 * (static_cast<std::size_t>(length) + 2)) {}

}  // namespace instcor
