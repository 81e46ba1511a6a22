/*
 * Turns header fields into text for the plain listing and for the one line of chosen fields. Both
 * go through value_text, so a field reads the same in either. The plain listing walks the header's
 * own field table and leaves out undefined fields unless every field is wanted, while the line of
 * chosen fields keeps them, so that its columns stay in place.
 */
#include "tools/tracehdr/header_listing.h"

#include <optional>
#include <string_view>

#include "freeform/fixed_text.h"
#include "freeform/output.h"

namespace tracehdr {

std::string value_text(const traceio::header& h, const traceio::field_info& f) {
  switch (f.kind) {
    case traceio::field_kind::real:
      return freeform::format_real(h.real(f.id));
    case traceio::field_kind::integer:
      return std::to_string(h.integer(f.id));
    case traceio::field_kind::enumerated: {
      std::optional<std::string_view> name = h.enum_name(f.id);
      // A code without a name is still shown, as its number, so the listing does not hide an
      // unexpected value.
      return name ? std::string(*name) : std::to_string(h.code(f.id));
    }
    case traceio::field_kind::logical:
      // TRUE and FALSE leave no form for an undefined logical, so this test has to come before the
      // value is read.
      if (h.is_undefined(f.id)) return std::to_string(traceio::undefined_integer);
      return h.logical(f.id) ? "TRUE" : "FALSE";
    case traceio::field_kind::text:
      return std::string(freeform::without_padding(h.text(f.id)));
  }
  return {};
}

bool is_listed_undefined(const traceio::header& h, const traceio::field_info& f) {
  if (f.kind == traceio::field_kind::text)
    return freeform::without_padding(h.text(f.id)) == traceio::undefined_text;
  return h.is_undefined(f.id);
}

std::string list_header(const traceio::header& h, bool every_field) {
  std::string listing;
  for (const traceio::field_info& f : traceio::header_fields()) {
    if (!every_field && is_listed_undefined(h, f)) continue;
    listing += std::string(f.name) + " = " + value_text(h, f) + "\n";
  }
  return listing;
}

std::string list_fields(const std::string& file, const traceio::header& h,
                        std::span<const traceio::field> fields) {
  std::string line = file;
  for (traceio::field f : fields) {
    line += '\t';
    line += value_text(h, traceio::info(f));
  }
  return line + "\n";
}

}  // namespace tracehdr
