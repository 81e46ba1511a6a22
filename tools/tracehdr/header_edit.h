#pragma once
// Setting header fields of a trace file in place: the file is locked and
// read whole, its header changed, and the file rewritten once, in the byte
// order it was in, with its samples and any bytes after them as they were, by the rules for a user's file
// (permissions, owner and links kept; atomic and durable).
#include <optional>
#include <string>
#include <vector>

#include "traceio/field_change.h"

namespace tracehdr {

// Nothing when the file was rewritten; otherwise why not (the file is
// then as it was).
std::optional<std::string> edit_header(const std::string& name,
                                       const std::vector<traceio::field_change>& changes);

}  // namespace tracehdr
