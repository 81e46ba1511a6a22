/*
 * Both parsers strip one leading '+', which std::from_chars does not accept, and succeed only when
 * the conversion consumes the entire text.
 */
#include "standins/evalresp/number_text.h"

#include <charconv>
#include <cmath>

namespace standins::evalresp {

bool parse_real(std::string_view text, double& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  // from_chars also reads "inf" and "nan", which isfinite turns away.
  return !text.empty() && ec == std::errc() && stop == end && std::isfinite(value);
}

bool parse_whole(std::string_view text, int& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  // For "12x" value is already 12 when this returns false.
  return !text.empty() && ec == std::errc() && stop == end;
}

}  // namespace standins::evalresp
