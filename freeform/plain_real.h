#pragma once
// The common shape of a real, read without the general conversion's cost:
// an optional minus sign, at most 15 digits with or without a
// decimal point, and an optional E exponent, whose value lies in the range
// of normal floats. Every other real is left to the general conversion.
namespace freeform {

// The end of the real that starts at `at`, with `value` rounded to the
// nearest float exactly as std::from_chars rounds it; null when the text
// is not of the common shape or its rounding is in doubt.
const char* parse_plain_real(const char* at, const char* end, float& value);

}  // namespace freeform
