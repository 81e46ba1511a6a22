#pragma once
// Reading only the header of a trace file, for tools that list it. Needs no
// message file and writes no messages.
#include <string_view>
#include <vector>

#include "traceio/header_fields.h"

namespace traceio {

// Reads the header of the named file (trailing blanks ignored) into h, in
// machine byte order, after the checks a read of the trace makes: nerr 108
// (cannot be opened or read), 1317 (neither byte order fits), 1380 (shorter
// than its header and data), 1381 (NPTS negative or too large). On failure
// h is left as it was.
void read_header(std::string_view name, header& h, int& nerr);

// The same, and the first data section (NPTS samples) into samples.
void read_header_and_samples(std::string_view name, header& h, std::vector<float>& samples,
                             int& nerr);

}  // namespace traceio
