#pragma once
// A trace header as text: the listing of "NAME = value" lines, one line of
// chosen fields for shell loops, and JSON for scripts.
#include <span>
#include <string>

#include "traceio/header.h"

namespace tracehdr {

// The listing of h, one "NAME = value" line per field in header order;
// undefined fields only when every field is asked for.
std::string list_header(const traceio::header& h, bool every_field);

// One line: the file name, then the value of each field in the order
// given, separated by tabs (an undefined field shows -12345).
std::string list_fields(const std::string& file, const traceio::header& h,
                        std::span<const traceio::field> fields);

// One JSON object on one line: "file" and the name of the file, then each
// field (every field when none are given) by its name, enumerated values
// by name (a code without a name as a number), logicals as true or false,
// text without its padding, undefined fields and reals that are not finite
// as null.
std::string json_object(const std::string& file, const traceio::header& h,
                        std::span<const traceio::field> fields);

// A text field padded with NULs after "-12345" is as undefined as one
// padded with blanks.
bool is_listed_undefined(const traceio::header& h, const traceio::field_info& f);

// How a field is shown in the listing and in the line of -f.
std::string value_text(const traceio::header& h, const traceio::field_info& f);

}  // namespace tracehdr
