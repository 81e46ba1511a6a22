/*
 * Cuts the first line of the text into fixed columns and turns them into an event_record. Two
 * tables drive the work, integers first, then reals; each value is parsed straight into its
 * target, and the first column that cannot be read ends the call with a message. What depends on
 * several columns follows once the numbers are in: full year, day of year, signs from the
 * hemisphere letters and the place of the magnitude. On failure the event may hold values already
 * read.
 */
#include "epistamp/eqinfo_reader.h"

#include <cstddef>
#include <string_view>

#include "epistamp/date_time.h"
#include "freeform/grammar.h"

namespace epistamp {

namespace {

// first_line pads to this length, so the highest column read, 45, is there even for a short line.
constexpr std::size_t line_length = 85;

std::string without_blanks(std::string_view field) {
  std::string s;
  for (char c : field)
    if (c != ' ') s += c;
  return s;
}

bool is_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Blanks are ignored, an all-blank field is 0, a sign is allowed.
bool integer_field(std::string_view field, int& value) {
  const std::string s = without_blanks(field);
  if (s.empty()) {
    value = 0;
    return true;
  }
  return freeform::parse_int(s, value);
}

// Without a decimal point the last `implied` digits are the fraction.
bool real_field(std::string_view field, int implied, float& value) {
  std::string s = without_blanks(field);
  if (s.empty()) {
    value = 0.0f;
    return true;
  }
  std::string sign;
  // The sign is set aside so that padding zeros go behind it: "-5" with two implied places gives
  // "-0.05".
  if (s[0] == '+' || s[0] == '-') {
    sign = s.substr(0, 1);
    s.erase(0, 1);
  }
  std::size_t point = s.find('.');
  std::string digits = s;
  if (point != std::string::npos) digits.erase(point, 1);
  // Only the first point was taken out, so a second one, an exponent or a lone sign is refused
  // here.
  if (digits.empty() || !is_digits(digits)) return false;
  if (point == std::string::npos) {
    auto places = static_cast<std::size_t>(implied);
    // Zeros in front leave one digit before the point: "5" with two places becomes "005", then
    // "0.05"; "5489" becomes "54.89".
    if (s.size() <= places) s.insert(0, places + 1 - s.size(), '0');
    s.insert(s.size() - places, 1, '.');
  }
  s.insert(0, sign);
  return freeform::parse_real(s, value);
}

std::string first_line(const std::string& text) {
  std::size_t pos = 0;
  std::string line(freeform::next_line(text, pos));
  if (line.size() < line_length) line.resize(line_length, ' ');
  return line;
}

std::string cannot_read(const char* columns, const char* what) {
  return std::string("cannot read columns ") + columns + " (" + what + ") of \"eqinfo\"";
}

// The match is exact in case; with another type the magnitude is dropped and the four fields stay
// as they were.
void store_magnitude(std::string_view type, float magnitude, event_record& event) {
  if (type == "Mb") event.mb = magnitude;
  if (type == "Ms") event.ms = magnitude;
  if (type == "Ml") event.ml = magnitude;
  if (type == "Mw") event.mw = magnitude;
}

}  // namespace

bool read_eqinfo(const std::string& text, event_record& event, std::string& problem) {
  if (text.empty()) {
    problem = "\"eqinfo\" is empty";
    return false;
  }
  const std::string line = first_line(text);
  // Counts from 1 with both ends included: columns 4 to 5 are substr(3, 2).
  auto columns = [&line](int first, int last) {
    return std::string_view(line).substr(static_cast<std::size_t>(first - 1),
                                         static_cast<std::size_t>(last - first + 1));
  };

  struct integer_column {
    int first, last;
    const char* columns;
    const char* what;
    int* value;
  };
  int two_digit_year = 0;
  const integer_column integers[] = {
      {1, 2, "1-2", "year", &two_digit_year},  {4, 5, "4-5", "month", &event.month},
      {7, 8, "7-8", "day", &event.day},        {10, 11, "10-11", "hour", &event.hour},
      {13, 14, "13-14", "minute", &event.minute},
  };
  for (const integer_column& c : integers) {
    if (!integer_field(columns(c.first, c.last), *c.value)) {
      problem = cannot_read(c.columns, c.what);
      return false;
    }
  }

  struct real_column {
    int first, last, implied;
    const char* columns;
    const char* what;
    float* value;
  };
  float magnitude = 0.0f;
  const real_column reals[] = {
      {16, 18, 0, "16-18", "seconds", &event.seconds},
      {19, 24, 2, "19-24", "latitude", &event.latitude},
      {26, 32, 2, "26-32", "longitude", &event.longitude},
      {34, 39, 1, "34-39", "depth", &event.depth},
      {40, 43, 1, "40-43", "magnitude", &magnitude},
  };
  for (const real_column& c : reals) {
    if (!real_field(columns(c.first, c.last), c.implied, *c.value)) {
      problem = cannot_read(c.columns, c.what);
      return false;
    }
  }

  if (event.month > 13) {
    problem = "cannot use month " + std::to_string(event.month) + " of \"eqinfo\"";
    return false;
  }
  event.year = two_digit_year > 59 ? 1900 + two_digit_year : 2000 + two_digit_year;
  jul(event.year, event.month, event.day, event.jday);
  // Column 25, just behind the latitude, as column 33 is behind the longitude; another letter or a
  // blank leaves the sign alone.
  if (line[24] == 'S') event.latitude = -event.latitude;
  if (line[32] == 'W') event.longitude = -event.longitude;
  store_magnitude(columns(44, 45), magnitude, event);
  return true;
}

}  // namespace epistamp
