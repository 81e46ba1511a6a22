/*
 * Builds the JSON form of a header, one object to a line, so that a script can read the output of
 * several files line by line. json_object joins the members, json_value picks the form of a value
 * by the kind of its field, and json_string quotes names and text alike.
 */
#include <cmath>
#include <cstdio>

#include "freeform/fixed_text.h"
#include "freeform/output.h"
#include "tools/tracehdr/header_listing.h"

namespace tracehdr {
namespace {

// A JSON string. Header text is bytes: control characters and bytes
// beyond ASCII are written as \\u escapes (as Latin-1), so that the output
// is always valid JSON.
std::string json_string(std::string_view text) {
  std::string s = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      s += '\\';
      s += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      // An escape takes six characters and the closing NUL, so eight bytes are enough.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      s += escape;
    } else {
      s += c;
    }
  }
  return s + "\"";
}

std::string json_value(const traceio::header& h, const traceio::field_info& f) {
  // Tested first for every kind, so the cases below deal with defined values only.
  if (is_listed_undefined(h, f)) return "null";
  switch (f.kind) {
    case traceio::field_kind::real:
      // JSON has no form for infinity or NaN.
      return std::isfinite(h.real(f.id)) ? freeform::format_real(h.real(f.id)) : "null";
    case traceio::field_kind::integer:
      return std::to_string(h.integer(f.id));
    case traceio::field_kind::enumerated: {
      std::optional<std::string_view> name = h.enum_name(f.id);
      return name ? json_string(*name) : std::to_string(h.code(f.id));
    }
    case traceio::field_kind::logical:
      return h.logical(f.id) ? "true" : "false";
    case traceio::field_kind::text:
      return json_string(freeform::without_padding(h.text(f.id)));
  }
  return "null";
}

}  // namespace

std::string json_object(const std::string& file, const traceio::header& h,
                        std::span<const traceio::field> fields) {
  // The file member always comes first, so each field can be added with a leading comma.
  std::string object = "{\"file\": " + json_string(file);
  auto add = [&](const traceio::field_info& f) {
    object += ", " + json_string(f.name) + ": " + json_value(h, f);
  };
  if (fields.empty())
    for (const traceio::field_info& f : traceio::header_fields()) add(f);
  else
    for (traceio::field f : fields) add(traceio::info(f));
  return object + "}\n";
}

}  // namespace tracehdr
