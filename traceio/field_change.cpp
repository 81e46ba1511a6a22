/*
 * Parses the NAME=VALUE argument of a change and applies the result to a header.
 * parse_field_change settles all that can be judged without a file: the field, the kind of the
 * value and its range. The parsed change can then be applied to any number of headers by
 * apply_field_change, which picks the setter by the field's kind and has one check left, that a
 * field to be shifted is defined. Both give the cause of a refusal in problem.
 */
#include "traceio/field_change.h"

#include <charconv>
#include <cmath>
#include <string>

namespace traceio {
namespace {

// Compares without regard to case, for ASCII letters only, so the result does not depend on the
// locale.
bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// The fields that hold a time in seconds relative to the trace's reference time; a shift makes
// sense for these only.
bool is_relative_time(field f) {
  switch (f) {
    case field::B: case field::E: case field::O: case field::A: case field::F:
    case field::T0: case field::T1: case field::T2: case field::T3: case field::T4:
    case field::T5: case field::T6: case field::T7: case field::T8: case field::T9:
      return true;
    default:
      return false;
  }
}

// Takes the text only when all of it is one number that fits the type: "12" passes, while "12x",
// an empty text and an overflowing number do not.
template <typename Number>
bool parse_number(std::string_view text, Number& value) {
  // from_chars does not accept a leading plus, so it is dropped here. A "+" alone is left in place
  // and then refused.
  if (text.size() > 1 && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && stop == end;
}

bool parse_real(std::string_view text, float& value) {
  // from_chars also reads "inf" and "nan", which must not get into a header this way.
  return parse_number(text, value) && std::isfinite(value);
}

// Values a field can hold and still describe a trace.
struct value_range {
  field target;
  double lowest, highest;
};
// Both ends are allowed. Longitudes run from -180 to 360, so they may be given as -180..180 or as
// 0..360; 60 seconds admits a leap second and day 366 a leap year, whatever year the header has. A
// field without an entry takes any value of its kind.
constexpr value_range value_ranges[] = {
    {field::STLA, -90, 90},      {field::EVLA, -90, 90},      {field::STLO, -180, 360},
    {field::EVLO, -180, 360},    {field::CMPAZ, 0, 360},      {field::CMPINC, 0, 180},
    {field::AZ, 0, 360},         {field::BAZ, 0, 360},        {field::GCARC, 0, 180},
    {field::DIST, 0, 20040},     {field::NZJDAY, 1, 366},     {field::NZHOUR, 0, 23},
    {field::NZMIN, 0, 59},       {field::NZSEC, 0, 60},       {field::NZMSEC, 0, 999},
};

std::string number_text(double v) {
  std::string s = std::to_string(v);
  // to_string gives six decimals: "-90.000000" becomes "-90." and then "-90". The point stops the
  // erasing, so the zeros of 360 itself are kept.
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

// A value that fits the field's kind but not what the field means.
bool within_range(const field_change& change, std::string& problem) {
  const field_info& f = info(change.target);
  // Text has only its length to check, and it must leave before the numeric code below.
  if (f.kind == field_kind::text) {
    if (change.text.size() <= static_cast<std::size_t>(f.length)) return true;
    problem = "longer than the " + std::to_string(f.length) + " characters of " + std::string(f.name);
    return false;
  }
  // Kept out of the table because its lower bound is excluded: zero would put all samples at the
  // same time.
  if (change.target == field::DELTA) {
    if (change.real > 0.0f) return true;
    problem = "not a positive sampling interval";
    return false;
  }
  const double value = f.kind == field_kind::real ? change.real : change.integer;
  for (const value_range& r : value_ranges) {
    if (r.target != change.target) continue;
    if (value >= r.lowest && value <= r.highest) return true;
    problem = "outside " + number_text(r.lowest) + ".." + number_text(r.highest);
    return false;
  }
  return true;
}

// The value of a set, by the field's kind.
bool parse_value(std::string_view text, field_change& change, std::string& problem) {
  const field_info& f = info(change.target);
  switch (f.kind) {
    case field_kind::real:
      if (parse_real(text, change.real)) return true;
      problem = "not a finite real number";
      return false;
    case field_kind::integer:
      if (parse_number(text, change.integer)) return true;
      problem = "not a 32-bit integer";
      return false;
    case field_kind::enumerated:
      // A name is tried before a number, so an enumerated field can be given either way. A text
      // longer than 8 characters is not accepted as a name.
      if (std::optional<int> code = enum_code(text); code && text.size() <= 8) {
        change.integer = *code;
        return true;
      }
      if (parse_number(text, change.integer)) return true;
      problem = "no such enumerated value";
      return false;
    case field_kind::logical:
      if (same_word(text, "TRUE") || same_word(text, "FALSE")) {
        change.integer = same_word(text, "TRUE") ? 1 : 0;
        return true;
      }
      problem = "not TRUE or FALSE";
      return false;
    case field_kind::text:
      change.text = std::string(text);
      return true;
  }
  return false;
}

}  // namespace

std::optional<field_change> parse_field_change(std::string_view argument, std::string& problem) {
  const std::size_t equals = argument.find('=');
  // An empty name is refused here, which also makes it valid to look at the character before the
  // equals sign below.
  if (equals == std::string_view::npos || equals == 0) {
    problem = "not NAME=VALUE";
    return std::nullopt;
  }
  // For "T0+=1.5" the equals sign is at 3 and a plus at 2, so the name is "T0" and the value
  // "1.5".
  const bool shift = argument[equals - 1] == '+';
  const std::string_view name = argument.substr(0, shift ? equals - 1 : equals);
  // Only the first equals sign divides the argument, so a text value may contain more of them.
  const std::string_view value = argument.substr(equals + 1);
  std::optional<field> f = name.size() <= 8 ? find_field(name) : std::nullopt;
  if (!f) {
    problem = "no such header field";
    return std::nullopt;
  }
  // NPTS gives the number of samples in the file, so changing it alone would make the header
  // disagree with the data.
  if (*f == field::NPTS || *f == field::NVHDR) {
    problem = "describes the file's data and cannot be changed";
    return std::nullopt;
  }
  field_change change;
  change.target = *f;
  if (shift) {
    if (!is_relative_time(*f)) {
      problem = "only the relative times B, E, O, A, F and T0..T9 can be shifted";
      return std::nullopt;
    }
    change.what = field_change::action::shift;
    // The amount may be negative, and no range applies to it.
    if (parse_real(value, change.real)) return change;
    problem = "not a finite shift in seconds";
    return std::nullopt;
  }
  // Comes before the parsing by kind, so "undef" works for a field of any kind; a text field
  // cannot be set to that word itself.
  if (same_word(value, "undef")) {
    // This path returns before within_range, so the rule that DELTA is positive has to be enforced
    // here too.
    if (*f == field::DELTA) {
      problem = "not a positive sampling interval";
      return std::nullopt;
    }
    change.what = field_change::action::make_undefined;
    return change;
  }
  // The order matters: within_range looks at the value that parse_value has just stored in the
  // change.
  if (!parse_value(value, change, problem) || !within_range(change, problem)) return std::nullopt;
  return change;
}

// Works on the header as earlier changes have left it: with T0 at 10, two shifts of 1.5 give 13.
// When it returns false, h is as it was before this change but keeps the earlier ones, so a caller
// should apply a series to a copy.
bool apply_field_change(const field_change& change, header& h, std::string& problem) {
  const field f = change.target;
  if (change.what == field_change::action::make_undefined) {
    switch (info(f).kind) {
      case field_kind::real:
        h.set_real(f, undefined_real);
        break;
      case field_kind::text:
        h.set_text(f, undefined_text);
        break;
      // Integer, enumerated and logical fields are all set through the integer setter, here and
      // below.
      default:
        h.set_integer(f, undefined_integer);
    }
    return true;
  }
  if (change.what == field_change::action::shift) {
    // The undefined mark is itself a number; adding to it would turn it into a time that looks
    // real.
    if (h.is_undefined(f)) {
      problem = std::string(info(f).name) + " is undefined and cannot be shifted";
      return false;
    }
    h.set_real(f, h.real(f) + change.real);
    return true;
  }
  switch (info(f).kind) {
    case field_kind::real:
      h.set_real(f, change.real);
      break;
    case field_kind::text:
      h.set_text(f, change.text);
      break;
    default:
      h.set_integer(f, change.integer);
  }
  return true;
}

}  // namespace traceio
