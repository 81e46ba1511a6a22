#include "standins/evalresp/resp_parser.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "freeform/words.h"

namespace standins::evalresp {

resp_error::resp_error(int line_number, const std::string& message)
    : std::runtime_error(message), line(line_number) {}

namespace {

// Blanks in a RESP line: those of any line, and vertical tabs and form feeds.
constexpr std::string_view resp_blanks = " \t\r\v\f";

std::string_view trim(std::string_view s) { return freeform::trim(s, resp_blanks); }

std::vector<std::string_view> split_words(std::string_view s) {
  return freeform::split_words(s, resp_blanks);
}

std::string_view first_word(std::string_view s) {
  std::vector<std::string_view> words = split_words(s);
  return words.empty() ? std::string_view() : words.front();
}

bool parse_double(std::string_view text, double& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && stop == end && std::isfinite(value);
}

bool parse_int(std::string_view text, int& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && stop == end;
}

bool all_digits(std::string_view s) {
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return !s.empty();
}

// One meaningful line: a field "BnnnFmm label: value" or a table row
// "BnnnFmm[-nn] index numbers...".
struct resp_line {
  int number = 0;
  int blockette = 0;
  int field = 0;
  bool row = false;
  std::string_view value;               // a field's text after its first colon
  std::vector<std::string_view> words;  // a row's words after its tag
};

bool parse_tag(std::string_view tag, int& blockette, int& field, bool& range) {
  if (tag.size() != 7 && tag.size() != 10) return false;
  if (tag[0] != 'B' || tag[4] != 'F') return false;
  if (!all_digits(tag.substr(1, 3)) || !all_digits(tag.substr(5, 2))) return false;
  range = tag.size() == 10;
  if (range && (tag[7] != '-' || !all_digits(tag.substr(8, 2)))) return false;
  parse_int(tag.substr(1, 3), blockette);
  parse_int(tag.substr(5, 2), field);
  return true;
}

std::optional<resp_line> classify(std::string_view raw, int number) {
  std::string_view text = trim(raw);
  if (text.empty() || text.front() == '#') return std::nullopt;
  std::string_view tag = first_word(text);
  resp_line line;
  bool range = false;
  if (!parse_tag(tag, line.blockette, line.field, range)) return std::nullopt;
  line.number = number;
  std::string_view rest = text.substr(tag.size());
  std::size_t colon = rest.find(':');
  line.row = range || colon == std::string_view::npos;
  if (line.row) line.words = split_words(rest);
  else line.value = trim(rest.substr(colon + 1));
  return line;
}

// The lines of one blockette, in file order.
struct blockette {
  int number = 0;
  std::vector<resp_line> lines;

  int first_line() const { return lines.front().number; }

  const resp_line* field(int f) const {
    const resp_line* found = nullptr;
    for (const resp_line& l : lines)
      if (!l.row && l.field == f) found = &l;
    return found;
  }

  std::vector<const resp_line*> rows(int f) const {
    std::vector<const resp_line*> found;
    for (const resp_line& l : lines)
      if (l.row && l.field == f) found.push_back(&l);
    return found;
  }
};

std::string tag_name(int blockette, int field) {
  char name[16];
  std::snprintf(name, sizeof name, "B%03dF%02d", blockette, field);
  return name;
}

std::string_view optional_word(const blockette& b, int f) {
  const resp_line* l = b.field(f);
  return l ? first_word(l->value) : std::string_view();
}

const resp_line& required_field(const blockette& b, int f, const char* what) {
  const resp_line* l = b.field(f);
  if (!l) throw resp_error(b.first_line(), tag_name(b.number, f) + " (" + what + ") is missing");
  return *l;
}

std::string_view required_word(const blockette& b, int f, const char* what) {
  const resp_line& l = required_field(b, f, what);
  std::string_view word = first_word(l.value);
  if (word.empty()) throw resp_error(l.number, tag_name(b.number, f) + " (" + what + ") is empty");
  return word;
}

double required_number(const blockette& b, int f, const char* what) {
  std::string_view word = required_word(b, f, what);
  double value = 0.0;
  if (!parse_double(word, value))
    throw resp_error(b.field(f)->number, tag_name(b.number, f) + " (" + what + "): \"" +
                                             std::string(word) + "\" is not a number");
  return value;
}

int required_count(const blockette& b, int f, const char* what) {
  std::string_view word = required_word(b, f, what);
  int value = 0;
  if (!parse_int(word, value) || value < 0)
    throw resp_error(b.field(f)->number, tag_name(b.number, f) + " (" + what + "): \"" +
                                             std::string(word) + "\" is not a count");
  return value;
}

double optional_number(const blockette& b, int f, const char* what, double fallback) {
  return b.field(f) ? required_number(b, f, what) : fallback;
}

// The numbers of a table row, its index first; at least `needed` of them.
std::vector<double> row_numbers(int blockette_number, const resp_line& row, std::size_t needed) {
  std::vector<double> numbers;
  for (std::string_view w : row.words) {
    double value = 0.0;
    if (!parse_double(w, value))
      throw resp_error(row.number, tag_name(blockette_number, row.field) + ": \"" +
                                       std::string(w) + "\" is not a number");
    numbers.push_back(value);
  }
  if (numbers.size() < needed)
    throw resp_error(row.number, tag_name(blockette_number, row.field) + ": a row of " +
                                     std::to_string(needed) + " numbers expected");
  return numbers;
}

std::vector<std::complex<double>> complex_rows(const blockette& b, int f, int count_field,
                                               const char* what) {
  int announced = required_count(b, count_field, what);
  std::vector<std::complex<double>> values;
  for (const resp_line* row : b.rows(f)) {
    std::vector<double> n = row_numbers(b.number, *row, 3);
    values.emplace_back(n[1], n[2]);
  }
  if (static_cast<int>(values.size()) != announced)
    throw resp_error(b.first_line(), tag_name(b.number, count_field) + " announces " +
                                         std::to_string(announced) + " " + what + ", " +
                                         std::to_string(values.size()) + " listed");
  return values;
}

std::vector<double> real_rows(const blockette& b, int f, int count_field, const char* what) {
  int announced = required_count(b, count_field, what);
  std::vector<double> values;
  for (const resp_line* row : b.rows(f)) values.push_back(row_numbers(b.number, *row, 2)[1]);
  if (static_cast<int>(values.size()) != announced)
    throw resp_error(b.first_line(), tag_name(b.number, count_field) + " announces " +
                                         std::to_string(announced) + " " + what + ", " +
                                         std::to_string(values.size()) + " listed");
  return values;
}

char type_letter(const blockette& b, int f, const char* what, std::string_view allowed) {
  std::string_view word = required_word(b, f, what);
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word.front())));
  if (word.size() != 1 || allowed.find(letter) == std::string_view::npos)
    throw resp_error(b.field(f)->number, tag_name(b.number, f) + " (" + what + "): \"" +
                                             std::string(word) + "\" is not one of " +
                                             std::string(allowed));
  return letter;
}

// The full tap list of a B061 filter from the listed taps.
std::vector<double> expand_taps(char symmetry, const std::vector<double>& listed) {
  std::vector<double> taps = listed;
  if (symmetry == 'A' || listed.empty()) return taps;
  std::size_t mirrored = symmetry == 'B' ? listed.size() - 1 : listed.size();
  for (std::size_t k = mirrored; k-- > 0;) taps.push_back(listed[k]);
  return taps;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

epoch_time time_field(const blockette& b, int f, std::string_view text) {
  try {
    return parse_epoch_time(text);
  } catch (const std::invalid_argument&) {
    throw resp_error(b.field(f)->number,
                     tag_name(b.number, f) + ": \"" + std::string(text) + "\" is not a time");
  }
}

class epoch_builder {
 public:
  void add(const blockette& b) {
    switch (b.number) {
      case 50: station(b); break;
      case 52: channel(b); break;
      case 53: poles_zeros(b); break;
      case 54: coefficients(b); break;
      case 55: unsupported(b, 3); break;
      case 57: sampling(b); break;
      case 58: gain(b); break;
      case 61: fir(b); break;
      case 62: unsupported(b, 4); break;
      default: break;  // comments and other blockettes do not change the response
    }
  }

  std::vector<channel_epoch> take() { return std::move(epochs_); }

 private:
  void station(const blockette& b) {
    channel_epoch e;
    e.station = std::string(required_word(b, 3, "station"));
    e.network = std::string(optional_word(b, 16));
    epochs_.push_back(std::move(e));
    has_channel_ = false;
  }

  void channel(const blockette& b) {
    if (epochs_.empty()) throw resp_error(b.first_line(), "a channel (B052) before its station (B050)");
    if (has_channel_) {
      channel_epoch next;
      next.station = epochs_.back().station;
      next.network = epochs_.back().network;
      epochs_.push_back(std::move(next));
    }
    channel_epoch& e = epochs_.back();
    std::string_view location = optional_word(b, 3);
    e.location = location == "??" ? "" : std::string(location);
    e.channel = std::string(required_word(b, 4, "channel"));
    e.start = time_field(b, 22, required_word(b, 22, "start date"));
    std::string_view end = optional_word(b, 23);
    if (!end.empty() && !iequals(end, "No")) e.end = time_field(b, 23, end);
    has_channel_ = true;
  }

  stage& stage_of(const blockette& b, int f) {
    if (!has_channel_)
      throw resp_error(b.first_line(), "B" + std::to_string(b.number) + " before any channel (B052)");
    int number = required_count(b, f, "stage sequence number");
    stage& s = epochs_.back().stages[number];
    s.number = number;
    return s;
  }

  void poles_zeros(const blockette& b) {
    stage& s = stage_of(b, 4);
    pole_zero_filter pz;
    pz.type = type_letter(b, 3, "transfer function type", "ABD");
    pz.a0 = required_number(b, 7, "A0 normalization factor");
    pz.zeros = complex_rows(b, 10, 9, "zeros");
    pz.poles = complex_rows(b, 15, 14, "poles");
    s.filters.push_back({53, std::string(optional_word(b, 5)), std::move(pz)});
  }

  void coefficients(const blockette& b) {
    stage& s = stage_of(b, 4);
    coefficient_filter c;
    c.type = type_letter(b, 3, "transfer function type", "ABD");
    c.numerators = real_rows(b, 8, 7, "numerators");
    c.denominators = real_rows(b, 11, 10, "denominators");
    s.filters.push_back({54, std::string(optional_word(b, 5)), std::move(c)});
  }

  void fir(const blockette& b) {
    stage& s = stage_of(b, 3);
    fir_filter f;
    f.symmetry = type_letter(b, 5, "symmetry code", "ABC");
    f.taps = expand_taps(f.symmetry, real_rows(b, 9, 8, "coefficients"));
    s.filters.push_back({61, std::string(optional_word(b, 6)), std::move(f)});
  }

  void sampling(const blockette& b) {
    stage& s = stage_of(b, 3);
    if (s.sampling)
      throw resp_error(b.first_line(), "stage " + std::to_string(s.number) + " has a second decimation (B057)");
    decimation d;
    d.input_rate = required_number(b, 4, "input sample rate");
    d.factor = required_count(b, 5, "decimation factor");
    d.correction = optional_number(b, 8, "correction applied", 0.0);
    s.sampling = d;
  }

  void gain(const blockette& b) {
    stage& s = stage_of(b, 3);
    if (s.gain)
      throw resp_error(b.first_line(), "stage " + std::to_string(s.number) + " has a second gain (B058)");
    s.gain = required_number(b, 4, "gain");
    if (b.field(5)) s.gain_frequency = required_number(b, 5, "frequency of gain");
  }

  void unsupported(const blockette& b, int stage_field) {
    stage_of(b, stage_field).unsupported.push_back(b.number);
  }

  std::vector<channel_epoch> epochs_;
  bool has_channel_ = false;
};

// Another blockette number, or a field line whose number is not above the
// last field line's, begins a new blockette; rows (whose fields may come
// after the field lines) never do.
bool starts_new_blockette(const blockette& current, const resp_line& line) {
  if (current.lines.empty() || line.blockette != current.number) return true;
  if (line.row) return false;
  for (auto it = current.lines.rbegin(); it != current.lines.rend(); ++it)
    if (!it->row) return line.field <= it->field;
  return false;
}

}  // namespace

epoch_time parse_epoch_time(std::string_view text) {
  auto bad = [&] { return std::invalid_argument(std::string(text)); };
  std::vector<std::string_view> parts;
  for (std::size_t pos = 0;;) {
    std::size_t comma = text.find(',', pos);
    parts.push_back(text.substr(pos, comma == std::string_view::npos ? comma : comma - pos));
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  if (parts.size() > 3) throw bad();
  epoch_time t;
  if (!parse_int(parts[0], t.year) || t.year < 1 || t.year > 9999) throw bad();
  t.day = 1;
  if (parts.size() > 1 && (!parse_int(parts[1], t.day) || t.day < 1 || t.day > 366)) throw bad();
  if (parts.size() < 3) return t;

  std::string_view clock = parts[2];
  int hour = 0, minute = 0;
  double second = 0.0;
  std::size_t first = clock.find(':');
  if (!parse_int(clock.substr(0, first), hour) || hour < 0 || hour > 23) throw bad();
  if (first != std::string_view::npos) {
    std::string_view rest = clock.substr(first + 1);
    std::size_t second_colon = rest.find(':');
    if (!parse_int(rest.substr(0, second_colon), minute) || minute < 0 || minute > 59) throw bad();
    if (second_colon != std::string_view::npos &&
        (!parse_double(rest.substr(second_colon + 1), second) || second < 0.0 || second >= 61.0))
      throw bad();
  }
  t.seconds = hour * 3600.0 + minute * 60.0 + second;
  return t;
}

std::vector<channel_epoch> parse_resp(std::string_view text) {
  epoch_builder builder;
  blockette current;
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t newline = text.find('\n', pos);
    std::size_t stop = newline == std::string_view::npos ? text.size() : newline;
    std::optional<resp_line> line = classify(text.substr(pos, stop - pos), ++number);
    pos = stop + 1;
    if (!line) continue;
    if (starts_new_blockette(current, *line)) {
      if (!current.lines.empty()) builder.add(current);
      current = blockette{line->blockette, {}};
    }
    current.lines.push_back(std::move(*line));
  }
  if (!current.lines.empty()) builder.add(current);
  return builder.take();
}

}  // namespace standins::evalresp
