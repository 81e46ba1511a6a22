#include "instcor/work_arrays.h"

#include <new>

namespace instcor {

int transform_length(int samples) {
  int length = 1;
  while (length < samples && length < capacity) length *= 2;
  return length;
}

complex_array::complex_array(int count) {
  void* p = std::malloc(static_cast<std::size_t>(count) * sizeof(cfloat));
  if (p == nullptr) throw std::bad_alloc();
  values_.reset(static_cast<cfloat*>(p));
}

}  // namespace instcor
