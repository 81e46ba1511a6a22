/*
 * Turns the text of a StationXML document into channel epochs, one for each channel element in
 * document order. The encoding is checked first, then pugixml parses the text, then the
 * surroundings and name of the root are checked, and only then are networks, stations and channels
 * walked down to their response stages. Small readers for numbers, times and named types sit
 * beneath this walk and turn a bad value into a stationxml_error with its line. One error ends the
 * whole reading, so no partial list is returned. A separate, cheaper test looks only at the start
 * of a text to tell whether it should be read this way.
 */
#include "standins/evalresp/stationxml_reader.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <pugixml.hpp>

#include "standins/evalresp/number_text.h"
#include "standins/evalresp/response_list.h"

namespace standins::evalresp {

stationxml_error::stationxml_error(int line_number, const std::string& message)
    : std::runtime_error(message), line(line_number) {}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the caller's characters, so it must be copied before they go away, as
// text_of does with the temporary string from whole_text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string upper(std::string_view s) {
  std::string out;
  // toupper is undefined for negative values, which a plain char above 127 may have, hence the
  // cast.
  for (char c : s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Element names are matched without their namespace prefix.
std::string_view local_name(const pugi::xml_node& node) {
  // "fsx:Channel" gives "Channel". The view points into the parsed document and lives no longer
  // than it does.
  std::string_view name = node.name();
  std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The longest part of a value a message quotes.
constexpr std::size_t quoted_length = 80;

// A value as messages show it, in double quotes, its first 80 characters
// and "..." for a longer one.
std::string quoted(std::string_view value) {
  std::string shown = "\"";
  shown.append(value.substr(0, quoted_length));
  if (value.size() > quoted_length) shown += "...";
  shown += '"';
  return shown;
}

// The whole text of an element: its character data and CDATA sections
// joined, whatever comments or processing instructions stand between them.
std::string whole_text(const pugi::xml_node& node) {
  std::string text;
  // Only direct children count, so text inside nested elements is left out. A value written as 1,
  // a comment, then 2 reads as "12".
  for (pugi::xml_node part : node.children())
    if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) text += part.value();
  return text;
}

bool starts_as_utf16(std::string_view text) {
  // Without a byte-order mark, a zero byte among the first two gives UTF-16 away: "<" is stored
  // there as 3C 00 or 00 3C.
  return text.starts_with("\xFE\xFF") || text.starts_with("\xFF\xFE") ||
         (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0'));
}

// The encoding the XML declaration names, or an empty text.
std::string declared_encoding(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!text.starts_with("<?xml")) return "";
  // With no "?>" the find gives npos and the rest of the text is searched.
  const std::string_view declaration = text.substr(0, text.find("?>"));
  const std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return "";
  const std::size_t open = declaration.find_first_of("\"'", at);
  if (open == std::string_view::npos) return "";
  // The closing quote must be of the same kind as the opening one, since XML allows either.
  const std::size_t close = declaration.find(declaration[open], open + 1);
  if (close == std::string_view::npos) return "";
  return std::string(declaration.substr(open + 1, close - open - 1));
}

// ASCII names pass too, because ASCII text has the same bytes in UTF-8.
bool is_utf8_name(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii";
}

// "<Name>", as messages show an element.
std::string element(std::string_view name) {
  std::string shown = "<";
  shown.append(name);
  shown += '>';
  return shown;
}

// Reads one document. The text is held as a view that serves both the parser and the line numbers,
// so it must outlive the reader. The nodes handed between the methods belong to the document
// inside read() and are not kept beyond it.
class document_reader {
 public:
  explicit document_reader(std::string_view text) : text_(text) {}

  std::vector<channel_epoch> read() {
    if (starts_as_utf16(text_))
      throw stationxml_error(1, "the document is in UTF-16; only UTF-8 documents are read");
    // The parser below is told to take the bytes as UTF-8 whatever the declaration says, so
    // another encoding has to be refused before it runs.
    const std::string encoding = declared_encoding(text_);
    if (!encoding.empty() && !is_utf8_name(encoding))
      throw stationxml_error(1, "the document's encoding is " + quoted(encoding) +
                                    "; only UTF-8 documents are read");
    pugi::xml_document doc;
    pugi::xml_parse_result parsed =
        // As a fragment, so that text outside the root element is kept and refused.
        doc.load_buffer(text_.data(), text_.size(), pugi::parse_default | pugi::parse_fragment,
                        pugi::encoding_utf8);
    if (!parsed) {
      // A document cut short no longer ends with its root's end tag.
      const bool cut = looks_like_stationxml(text_) && !trim(text_).ends_with("FDSNStationXML>");
      throw stationxml_error(line_at(parsed.offset),
                             std::string("not well-formed XML: ") + parsed.description() +
                                 (cut ? " (the document ends before </FDSNStationXML>)" : ""));
    }
    pugi::xml_node root = doc.document_element();
    // In fragment mode pugixml accepts a text without any element, so this case needs its own
    // test; the error points at the last line.
    if (!root) throw stationxml_error(line_at(static_cast<std::ptrdiff_t>(text_.size())), "no root element");
    refuse_content_before(root);
    if (local_name(root) != "FDSNStationXML")
      throw stationxml_error(line_of(root), "the root element is " + element(root.name()) +
                                                ", not <FDSNStationXML>");
    refuse_content_after(root);
    std::vector<channel_epoch> epochs;
    for (pugi::xml_node network : children(root, "Network"))
      for (pugi::xml_node station : children(network, "Station"))
        for (pugi::xml_node channel : children(station, "Channel"))
          epochs.push_back(channel_epoch_of(network, station, channel));
    return epochs;
  }

 private:
  int line_at(std::ptrdiff_t offset) const {
    const std::size_t end = std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)), text_.size());
    // Counts the line ends before the offset from the top of the text each time, a cost paid only
    // when an error is built.
    return 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
  }
  int line_of(const pugi::xml_node& node) const { return line_at(node.offset_debug()); }

  // After the root element only comments, processing instructions and
  // blanks may follow.
  void refuse_content_after(const pugi::xml_node& root) const {
    // A second element beside the root is refused here as well, since it is neither a comment, a
    // processing instruction nor blank text.
    for (pugi::xml_node next = root.next_sibling(); next; next = next.next_sibling()) {
      const bool blank = next.type() == pugi::node_pcdata && trim(next.value()).empty();
      if (next.type() == pugi::node_comment || next.type() == pugi::node_pi || blank) continue;
      throw stationxml_error(line_of(next), "content after </" + std::string(root.name()) + ">");
    }
  }

  void refuse_content_before(const pugi::xml_node& root) const {
    // Only text is looked for, because the root is the first element and no other can stand before
    // it. The walk goes backwards, so the stray text nearest the root is the one reported.
    for (pugi::xml_node before = root.previous_sibling(); before; before = before.previous_sibling())
      if (before.type() == pugi::node_pcdata && !trim(before.value()).empty())
        throw stationxml_error(line_of(before), "content before <" + std::string(root.name()) + ">");
  }

  // Every complaint about a single element passes through here and gets its name and line. It
  // never returns, which lets type_of end on it without a value.
  [[noreturn]] void fail(const pugi::xml_node& node, const std::string& what) const {
    throw stationxml_error(line_of(node), element(local_name(node)) + ": " + what);
  }

  // Finds direct children only, in document order, which the order of stages, taps and list
  // entries relies on.
  static std::vector<pugi::xml_node> children(const pugi::xml_node& parent, std::string_view name) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node child : parent.children())
      if (child.type() == pugi::node_element && local_name(child) == name) found.push_back(child);
    return found;
  }

  // The first match; a missing one gives an empty node, which tests as false.
  static pugi::xml_node child(const pugi::xml_node& parent, std::string_view name) {
    for (pugi::xml_node c : parent.children())
      if (c.type() == pugi::node_element && local_name(c) == name) return c;
    return {};
  }

  pugi::xml_node required_child(const pugi::xml_node& parent, std::string_view name) const {
    pugi::xml_node c = child(parent, name);
    if (!c) fail(parent, element(name) + " is missing");
    return c;
  }

  static std::string text_of(const pugi::xml_node& node) { return std::string(trim(whole_text(node))); }

  double number_of(const pugi::xml_node& node) const {
    double value = 0.0;
    if (!parse_real(text_of(node), value))
      fail(node, quoted(text_of(node)) + " is not a number");
    return value;
  }

  double required_number(const pugi::xml_node& parent, std::string_view name) const {
    return number_of(required_child(parent, name));
  }

  std::string required_attribute(const pugi::xml_node& node, const char* name) const {
    // Attributes are matched by their full name, prefix included, unlike elements. One that is
    // present but empty passes.
    pugi::xml_attribute a = node.attribute(name);
    if (!a) fail(node, std::string("the attribute ") + name + " is missing");
    return std::string(trim(a.value()));
  }

  // ISO 8601, "YYYY-MM-DDThh:mm:ss[.ffff][Z]", in UTC; a missing time of day
  // or a missing part of it counts as 0.
  epoch_time time_of(const pugi::xml_node& node, const char* attribute) const {
    // A missing attribute reads as an empty text and fails below, so callers with an optional time
    // test for it first.
    const std::string text(trim(node.attribute(attribute).value()));
    std::optional<epoch_time> t = parse_iso_time(text);
    if (!t) fail(node, std::string(attribute) + " " + quoted(text) + " is not a UTC date and time");
    return *t;
  }

  static std::optional<epoch_time> parse_iso_time(std::string_view text) {
    // Only offsets of zero are taken off, and at most one of them; the time is never shifted.
    for (std::string_view utc : {"Z", "+00:00", "-00:00", "+0000", "-0000"})
      if (text.size() > utc.size() && text.ends_with(utc)) {
        text.remove_suffix(utc.size());
        break;
      }
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0.0;
    // The length is tested first, so that the fixed positions that follow exist.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    if (!parse_whole(text.substr(0, 4), year) || !parse_whole(text.substr(5, 2), month) ||
        !parse_whole(text.substr(8, 2), day))
      return std::nullopt;
    if (text.size() > 10) {
      // A text that stops right after the "T" gives an empty clock here, which the next line
      // refuses for its length.
      std::string_view clock = text.substr(11);
      if (text[10] != 'T' || clock.size() < 5 || clock[2] != ':') return std::nullopt;
      if (!parse_whole(clock.substr(0, 2), hour) || !parse_whole(clock.substr(3, 2), minute)) return std::nullopt;
      // "12:30" is complete without seconds; anything longer must go on with a colon and a number.
      if (clock.size() > 5 && (clock[5] != ':' || !parse_real(clock.substr(6), second))) return std::nullopt;
    }
    // 2000 is a leap year by the last rule, 1900 is not by the middle one.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days_in[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it indexes days_in, so the order of these conditions matters.
    // Seconds up to 61 admit a leap second: 23:59:60.5 gives 86400.5 seconds of the day.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > days_in[month - 1] ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0.0 || second >= 61.0)
      return std::nullopt;
    // 1 March is day 31 + 29 + 1 = 61 in a leap year and day 60 in any other.
    int day_of_year = day;
    for (int m = 1; m < month; ++m) day_of_year += days_in[m - 1];
    return epoch_time{year, day_of_year, hour * 3600.0 + minute * 60.0 + second};
  }

  channel_epoch channel_epoch_of(const pugi::xml_node& network, const pugi::xml_node& station,
                                 const pugi::xml_node& channel) const {
    channel_epoch e;
    e.network = required_attribute(network, "code");
    e.station = required_attribute(station, "code");
    e.channel = required_attribute(channel, "code");
    e.location = std::string(trim(channel.attribute("locationCode").value()));
    // A missing code and both of these placeholders end up as the same empty location.
    if (e.location == "??" || e.location == "--") e.location.clear();
    // Without a start date the epoch begins on the first day of year 1, the earliest date
    // parse_iso_time accepts.
    e.start = channel.attribute("startDate") ? time_of(channel, "startDate") : epoch_time{1, 1, 0.0};
    if (channel.attribute("endDate")) e.end = time_of(channel, "endDate");
    read_place(channel, e.place);
    // A channel without a response is still returned, with no stages; evaluating it is what fails.
    if (pugi::xml_node response = child(channel, "Response")) read_response(response, e);
    return e;
  }

  void read_place(const pugi::xml_node& channel, channel_place& place) const {
    // An absent element leaves the field without a value, but one that is present and unreadable
    // fails the whole document.
    auto optional_number = [&](std::string_view name) -> std::optional<double> {
      pugi::xml_node node = child(channel, name);
      if (!node) return std::nullopt;
      return number_of(node);
    };
    place.latitude = optional_number("Latitude");
    place.longitude = optional_number("Longitude");
    place.elevation = optional_number("Elevation");
    place.depth = optional_number("Depth");
    place.azimuth = optional_number("Azimuth");
    place.dip = optional_number("Dip");
  }

  void read_response(const pugi::xml_node& response, channel_epoch& e) const {
    if (pugi::xml_node sensitivity = child(response, "InstrumentSensitivity")) {
      // The overall sensitivity is stored as stage 0, where the evaluation looks for it; both its
      // value and its frequency are required.
      stage& zero = e.stages[0];
      zero.gain = required_number(sensitivity, "Value");
      zero.gain_frequency = required_number(sensitivity, "Frequency");
    }
    int expected = 1;
    for (pugi::xml_node node : children(response, "Stage")) {
      int number = 0;
      // Numbers below 1 are refused, which keeps key 0 for the sensitivity.
      if (!parse_whole(required_attribute(node, "number"), number) || number < 1)
        fail(node, "the attribute number must be a stage number of 1 or more");
      // Stages must be written as 1, 2, 3 and so on. A repeated number fails here too: a second
      // stage 2 is told that stage 3 is missing, so no stage ever overwrites another.
      if (number != expected)
        fail(node, "stage " + std::to_string(number) + " follows stage " + std::to_string(expected - 1) +
                       ": stage " + std::to_string(expected) + " is missing");
      ++expected;
      e.stages[number] = stage_of(node, number);
    }
  }

  // Filters are collected in document order, while a repeated decimation or gain replaces the
  // earlier one. Elements of other names are passed over.
  stage stage_of(const pugi::xml_node& node, int number) const {
    stage s;
    s.number = number;
    for (pugi::xml_node part : node.children()) {
      if (part.type() != pugi::node_element) continue;
      const std::string_view kind = local_name(part);
      if (kind == "PolesZeros") s.filters.push_back({53, units_of(part), poles_zeros(part)});
      else if (kind == "Coefficients") s.filters.push_back({54, units_of(part), coefficients(part)});
      else if (kind == "FIR") s.filters.push_back({61, units_of(part), fir(part)});
      else if (kind == "ResponseList") s.filters.push_back({55, units_of(part), list_of(part)});
      else if (kind == "Polynomial") s.unsupported.push_back(62);
      else if (kind == "Decimation") s.sampling = decimation_of(part);
      else if (kind == "StageGain") {
        s.gain = required_number(part, "Value");
        s.gain_frequency = required_number(part, "Frequency");
      }
    }
    return s;
  }

  std::string units_of(const pugi::xml_node& filter) const {
    return std::string(text_of(required_child(required_child(filter, "InputUnits"), "Name")));
  }

  // Maps the text of a required element to the letter paired with it. The names passed in must be
  // in capitals, because the text is raised to capitals before the comparison: "Laplace (Hertz)"
  // finds the letter B.
  char type_of(const pugi::xml_node& filter, std::string_view element,
               std::initializer_list<std::pair<std::string_view, char>> names) const {
    pugi::xml_node type = required_child(filter, element);
    const std::string written = upper(text_of(type));
    for (const auto& [name, letter] : names)
      if (written == name) return letter;
    std::string allowed;
    for (const auto& [name, letter] : names) {
      if (!allowed.empty()) allowed += ", ";
      allowed.append(name);
    }
    fail(type, quoted(text_of(type)) + " is not one of " + allowed);
  }

  std::complex<double> complex_of(const pugi::xml_node& node) const {
    // Braces fix the order of evaluation, so a missing real part is reported before a missing
    // imaginary one.
    return {required_number(node, "Real"), required_number(node, "Imaginary")};
  }

  pole_zero_filter poles_zeros(const pugi::xml_node& node) const {
    pole_zero_filter pz;
    pz.type = type_of(node, "PzTransferFunctionType",
                      {{"LAPLACE (RADIANS/SECOND)", 'A'}, {"LAPLACE (HERTZ)", 'B'}, {"DIGITAL (Z-TRANSFORM)", 'D'}});
    // The factor is optional; without it a0 keeps its initial value.
    if (pugi::xml_node a0 = child(node, "NormalizationFactor")) pz.a0 = number_of(a0);
    for (pugi::xml_node zero : children(node, "Zero")) pz.zeros.push_back(complex_of(zero));
    for (pugi::xml_node pole : children(node, "Pole")) pz.poles.push_back(complex_of(pole));
    return pz;
  }

  coefficient_filter coefficients(const pugi::xml_node& node) const {
    coefficient_filter c;
    c.type = type_of(node, "CfTransferFunctionType",
                     {{"ANALOG (RADIANS/SECOND)", 'A'}, {"ANALOG (HERTZ)", 'B'}, {"DIGITAL", 'D'}});
    // Either list may stay empty. The evaluation decides what that means: both empty is a pure
    // gain, and numerators alone are taken as an FIR filter.
    for (pugi::xml_node n : children(node, "Numerator")) c.numerators.push_back(number_of(n));
    for (pugi::xml_node d : children(node, "Denominator")) c.denominators.push_back(number_of(d));
    return c;
  }

  fir_filter fir(const pugi::xml_node& node) const {
    fir_filter f;
    // Read before the taps, because expand_taps needs the letter as well as the listed
    // coefficients.
    f.symmetry = type_of(node, "Symmetry", {{"NONE", 'A'}, {"ODD", 'B'}, {"EVEN", 'C'}});
    std::vector<double> listed;
    for (pugi::xml_node tap : children(node, "NumeratorCoefficient")) listed.push_back(number_of(tap));
    f.taps = expand_taps(f.symmetry, listed);
    return f;
  }

  response_list list_of(const pugi::xml_node& node) const {
    response_list list;
    // The elements are kept in a vector parallel to the list, so that the index of a faulty entry
    // leads back to its element and line.
    const std::vector<pugi::xml_node> entries = children(node, "ResponseListElement");
    for (pugi::xml_node entry : entries) {
      list.frequencies.push_back(required_number(entry, "Frequency"));
      list.amplitudes.push_back(required_number(entry, "Amplitude"));
      list.phases.push_back(required_number(entry, "Phase"));
    }
    if (std::optional<list_fault> fault = find_list_fault(list))
      fail(entries.empty() ? node : entries[fault->entry], fault->what);
    return list;
  }

  decimation decimation_of(const pugi::xml_node& node) const {
    decimation d;
    // The rate is not tested for its sign here; input_rate refuses it once a digital filter needs
    // it.
    d.input_rate = required_number(node, "InputSampleRate");
    pugi::xml_node factor = required_child(node, "Factor");
    if (!parse_whole(text_of(factor), d.factor) || d.factor < 1)
      fail(factor, quoted(text_of(factor)) + " is not a decimation factor");
    d.correction = required_number(node, "Correction");
    return d;
  }

  std::string_view text_;
};

// The position after a byte-order mark, blanks and XML comments.
std::size_t content_start(std::string_view text) {
  std::size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (;;) {
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    // Taking a part at the very end of the text gives an empty view, so running out of text also
    // returns here.
    if (text.substr(pos, 4) != "<!--") return pos;
    // The search begins after the four opening characters, so their dashes cannot serve as the
    // closing ones. A comment that never closes leaves no content at all.
    std::size_t end = text.find("-->", pos + 4);
    if (end == std::string_view::npos) return text.size();
    pos = end + 3;
  }
}

}  // namespace

bool looks_like_stationxml(std::string_view text) {
  if (starts_as_utf16(text)) return true;  // to be refused as XML, not misread as RESP text
  std::string_view rest = text.substr(content_start(text));
  // The declaration alone is enough, whatever the root is; a wrong root is then refused by the
  // reader with its line.
  if (rest.starts_with("<?xml")) return true;
  if (!rest.starts_with("<")) return false;
  // The name ends at a blank, a slash or a bracket, and at the end of the text when it is cut off.
  // For "<fsx:FDSNStationXML " the part after the colon is compared.
  std::size_t end = rest.find_first_of(" \t\r\n/>", 1);
  std::string_view name = rest.substr(1, end == std::string_view::npos ? rest.size() - 1 : end - 1);
  std::size_t colon = name.find(':');
  if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
  return name == "FDSNStationXML";
}

std::vector<channel_epoch> parse_stationxml(std::string_view text) {
  return document_reader(text).read();
}

}  // namespace standins::evalresp
