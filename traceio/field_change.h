#pragma once
// A change of one header field written as text, for editors of headers:
// NAME=VALUE sets the field, NAME=undef makes it undefined, and NAME+=SECONDS
// shifts a time relative to the reference time (B, E, O, A, F, T0..T9).
// The names are those of the get and set operations; enumerated values are
// given by name (IDEP=IVEL) or code, logical ones as TRUE or FALSE, text is
// blank-padded to its field's width. NPTS and NVHDR describe the
// file itself and are not changed this way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "traceio/header.h"

namespace traceio {

struct field_change {
  field target = field::DELTA;
  enum class action { set, make_undefined, shift } what = action::set;
  // The value: a real or a shift for reals; integers, enumerated codes and
  // logicals (1 or 0) as an integer; text as text.
  float real = 0.0f;
  std::int32_t integer = 0;
  std::string text;
};

// The change an argument asks for, or nothing with problem saying why: a
// text longer than its field, a DELTA that is not positive, a latitude,
// longitude, angle, distance or time of day outside its range are refused.
std::optional<field_change> parse_field_change(std::string_view argument, std::string& problem);

// Applies the change to h. False, with problem saying why and h as it
// was, for a shift of an undefined time.
bool apply_field_change(const field_change& change, header& h, std::string& problem);

}  // namespace traceio
