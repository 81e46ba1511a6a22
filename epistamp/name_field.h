#pragma once
// A trace file named on the command line, held in 72 characters: a longer
// argument is cut, a shorter one blank-padded. The whole field goes to the
// log and the terminal; the trace-file operations use it without its
// trailing blanks.
#include "freeform/fixed_text.h"

namespace epistamp {

using name_field = freeform::fixed_text<72>;

}  // namespace epistamp
