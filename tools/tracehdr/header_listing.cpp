#include "tools/tracehdr/header_listing.h"

#include <optional>
#include <string_view>

#include "freeform/fixed_text.h"
#include "freeform/output.h"

namespace tracehdr {
namespace {

std::string value_of(const traceio::header& h, const traceio::field_info& f) {
  switch (f.kind) {
    case traceio::field_kind::real:
      return freeform::format_real(h.real(f.id));
    case traceio::field_kind::integer:
      return std::to_string(h.integer(f.id));
    case traceio::field_kind::enumerated: {
      std::optional<std::string_view> name = h.enum_name(f.id);
      return name ? std::string(*name) : std::to_string(h.code(f.id));
    }
    case traceio::field_kind::logical:
      if (h.is_undefined(f.id)) return std::to_string(traceio::undefined_integer);
      return h.logical(f.id) ? "TRUE" : "FALSE";
    case traceio::field_kind::text:
      return std::string(freeform::without_trailing_blanks(h.text(f.id)));
  }
  return {};
}

}  // namespace

std::string list_header(const traceio::header& h, bool every_field) {
  std::string listing;
  for (const traceio::field_info& f : traceio::header_fields()) {
    if (!every_field && h.is_undefined(f.id)) continue;
    listing += std::string(f.name) + " = " + value_of(h, f) + "\n";
  }
  return listing;
}

}  // namespace tracehdr
