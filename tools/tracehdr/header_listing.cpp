#include "tools/tracehdr/header_listing.h"

#include <bit>
#include <cstdint>
#include <string_view>

#include "freeform/output.h"

namespace tracehdr {
namespace {

constexpr std::int32_t undefined = -12345;

std::string_view text_of(const traceio::header& h, const traceio::field_info& f) {
  std::string_view text(reinterpret_cast<const char*>(h.words.data()) + f.word * 4,
                        static_cast<std::size_t>(f.length));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

bool is_undefined(const traceio::header& h, const traceio::field_info& f) {
  std::uint32_t w = h.words[f.word];
  switch (f.kind) {
    case traceio::field_kind::real:
      return std::bit_cast<float>(w) == -12345.0f;
    case traceio::field_kind::text:
      return text_of(h, f) == "-12345";
    default:
      return static_cast<std::int32_t>(w) == undefined;
  }
}

std::string value_of(const traceio::header& h, const traceio::field_info& f) {
  std::uint32_t w = h.words[f.word];
  auto number = static_cast<std::int32_t>(w);
  switch (f.kind) {
    case traceio::field_kind::real:
      return freeform::format_real(std::bit_cast<float>(w));
    case traceio::field_kind::integer:
      return std::to_string(number);
    case traceio::field_kind::enumerated: {
      auto name = traceio::enum_name(number);
      return name ? std::string(*name) : std::to_string(number);
    }
    case traceio::field_kind::logical:
      if (number == undefined) return std::to_string(number);
      return number != 0 ? "TRUE" : "FALSE";
    case traceio::field_kind::text:
      return std::string(text_of(h, f));
  }
  return {};
}

}  // namespace

std::string list_header(const traceio::header& h, bool every_field) {
  std::string listing;
  for (const traceio::field_info& f : traceio::header_fields()) {
    if (!every_field && is_undefined(h, f)) continue;
    listing += std::string(f.name) + " = " + value_of(h, f) + "\n";
  }
  return listing;
}

}  // namespace tracehdr
