#include "instcor/work_arrays.h"

namespace instcor {

namespace {
work_arrays the_arrays;
}

work_arrays& arrays() { return the_arrays; }

}  // namespace instcor
