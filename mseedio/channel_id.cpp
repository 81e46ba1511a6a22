/*
 * Turns channel codes into a display name or a file name, and reads them back from a trace header.
 * The display name keeps the codes as they are; the file name passes each one through a character
 * filter first.
 */
#include "mseedio/channel_id.h"

#include "freeform/fixed_text.h"

namespace mseedio {
namespace {

std::string safe_in_file_name(const std::string& code) {
  std::string safe = code;
  for (char& c : safe) {
    // Ranges are spelled out so that the locale has no say in what counts as a letter.
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '-' && c != '_') c = '_';
  }
  return safe;
}

std::string code_of(const traceio::header& h, traceio::field f) {
  if (h.is_undefined(f)) return {};
  // A field may hold the undefined text padded with blanks, so the padding goes before the
  // comparison.
  std::string_view text = freeform::without_padding(h.text(f));
  return text == traceio::undefined_text ? std::string() : std::string(text);
}

}  // namespace

std::string channel_name(const channel_id& id) {
  return id.network + "." + id.station + "." + id.location + "." + id.channel;
}

std::string output_name(const channel_id& id) {
  // Codes are filtered one by one, before joining, so the separating dots survive: a location
  // "0/1" becomes "0_1".
  return safe_in_file_name(id.network) + "." + safe_in_file_name(id.station) + "." +
         safe_in_file_name(id.location) + "." + safe_in_file_name(id.channel) + ".sac";
}

channel_id id_of(const traceio::header& h) {
  using traceio::field;
  return {code_of(h, field::KNETWK), code_of(h, field::KSTNM), code_of(h, field::KHOLE),
          code_of(h, field::KCMPNM)};
}

}  // namespace mseedio
