#pragma once
// A trace header as text: one "NAME = value" line per field, in header
// order.
#include <string>

#include "traceio/header.h"

namespace tracehdr {

// The listing of h; undefined fields only when every field is asked for.
std::string list_header(const traceio::header& h, bool every_field);

}  // namespace tracehdr
