#include "instcor/work_arrays.h"

#include <new>

namespace instcor {

namespace {

template <typename T>
T* uncleared(std::size_t count) {
  void* p = std::malloc(count * sizeof(T));
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<T*>(p);
}

}  // namespace

int transform_length(int samples) {
  int length = 1;
  while (length < samples && length < capacity) length *= 2;
  return length;
}

work_arrays::work_arrays(int n)
    : x_(uncleared<float>(static_cast<std::size_t>(n))),
      spectrum_(uncleared<cfloat>(static_cast<std::size_t>(n))),
      r_(uncleared<cfloat>(static_cast<std::size_t>(n / 2 + 1))),
      dum_(uncleared<cfloat>(static_cast<std::size_t>(n))),
      length(n),
      x(x_.get()),
      spectrum(spectrum_.get()),
      r(r_.get()),
      dum(dum_.get()) {}

}  // namespace instcor
