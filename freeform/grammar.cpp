#include "freeform/grammar.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

#include "freeform/plain_real.h"

namespace freeform {

namespace {

bool closes_item(const char* stop, const char* end) { return stop == end || is_separator(*stop); }

// from_chars takes a minus sign only.
bool strip_plus_sign(std::string_view& item) {
  if (item.empty() || item.front() != '+') return true;
  item.remove_prefix(1);
  return item.empty() || (item.front() != '+' && item.front() != '-');
}

// Infinite or zero, with its sign, as the C library rounds it. This and
// the D exponent stay out of the common path, which the spectrum copy runs
// for every one of up to 2^19 + 1 records.
[[gnu::noinline]] float out_of_range_value(std::string_view item) {
  return std::strtof(std::string(item).c_str(), nullptr);
}

bool parse_e_real(std::string_view item, float& value) {
  float parsed = 0.0f;
  const char* last = item.data() + item.size();
  auto [end, ec] = std::from_chars(item.data(), last, parsed);
  if (end != last || item.empty()) return false;
  if (ec == std::errc::result_out_of_range)
    parsed = out_of_range_value(item);
  else if (ec != std::errc())
    return false;
  value = parsed;
  return true;
}

// The exponent written with D, as Fortran programs write it.
[[gnu::noinline]] bool parse_d_real(std::string_view item, float& value) {
  std::string with_e(item);
  bool has_d = false;
  for (char& c : with_e) {
    if (c != 'd' && c != 'D') continue;
    c = 'e';
    has_d = true;
  }
  return has_d && parse_e_real(with_e, value);
}

}  // namespace

bool parse_int(std::string_view item, int& value) {
  if (!strip_plus_sign(item) || item.empty()) return false;
  int parsed = 0;
  const char* last = item.data() + item.size();
  auto [end, ec] = std::from_chars(item.data(), last, parsed);
  if (ec != std::errc() || end != last) return false;
  value = parsed;
  return true;
}

bool parse_real(std::string_view item, float& value) {
  if (!strip_plus_sign(item)) return false;
  return parse_e_real(item, value) || parse_d_real(item, value);
}

// The common item read where it stands: the plain shape without the general
// conversion, else from_chars, each stopping at the separator or the line
// end that closes it. Whatever else an item holds (a plus sign, a D
// exponent, a value beyond the float range, something not a number) goes
// through parse_real, whole.
bool parse_reals(std::string_view line, float* values, int count) {
  const char* at = line.data();
  const char* const end = at + line.size();
  for (int i = 0; i < count; ++i) {
    while (at < end && is_separator(*at)) ++at;
    if (at == end) return false;
    float value = 0.0f;
    if (const char* stop = parse_plain_real(at, end, value); stop != nullptr && closes_item(stop, end)) {
      values[i] = value;
      at = stop;
      continue;
    }
    const auto [stop, ec] = std::from_chars(at, end, value);
    if (ec == std::errc() && closes_item(stop, end)) {
      values[i] = value;
      at = stop;
      continue;
    }
    const char* item_end = at;
    while (item_end < end && !is_separator(*item_end)) ++item_end;
    if (!parse_real(std::string_view(at, static_cast<std::size_t>(item_end - at)), values[i])) return false;
    at = item_end;
  }
  return true;
}

}  // namespace freeform
