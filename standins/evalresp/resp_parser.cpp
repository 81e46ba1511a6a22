/*
 * Turns RESP text into channel epochs in two passes. parse_resp classifies each line, drops those
 * without a tag and groups the rest into blockettes; epoch_builder then takes the blockettes in
 * file order and adds each to the last epoch of its list. A station or channel blockette begins or
 * completes an epoch, the stage blockettes fill it, and the next station or channel, or the end of
 * the file, has it checked. Lines hold views into the caller's text, which must stay alive during
 * the parse. Missing and malformed fields are thrown as resp_error with the line they concern.
 */
#include "standins/evalresp/resp_parser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "standins/evalresp/number_text.h"
#include "standins/evalresp/response_list.h"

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

// A text without words gives an empty view, which callers test for instead of a separate flag.
std::string_view first_word(std::string_view s) {
  std::vector<std::string_view> words = split_words(s);
  return words.empty() ? std::string_view() : words.front();
}

// An empty text does not count as digits. The cast keeps bytes above 127 within the range
// std::isdigit accepts.
bool all_digits(std::string_view s) {
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return !s.empty();
}

// One meaningful line: a field "BnnnFmm label: value" or a table row
// "BnnnFmm[-nn] index numbers...".
struct resp_line {
  // Position in the file, counted from 1 with skipped lines included, for error messages.
  int number = 0;
  int blockette = 0;
  int field = 0;
  // Decides which of the two members below is filled: words for a row, value for a field.
  bool row = false;
  std::string_view value;               // a field's text after its first colon
  std::vector<std::string_view> words;  // a row's words after its tag
};

// Accepts exactly "BnnnFmm" (7 characters) or "BnnnFmm-nn" (10). Of a range only the first field
// is kept: "B053F10-13" gives blockette 53, field 10 and range true. The digits are checked before
// the conversions, so the results of parse_whole need no test.
bool parse_tag(std::string_view tag, int& blockette, int& field, bool& range) {
  if (tag.size() != 7 && tag.size() != 10) return false;
  if (tag[0] != 'B' || tag[4] != 'F') return false;
  if (!all_digits(tag.substr(1, 3)) || !all_digits(tag.substr(5, 2))) return false;
  range = tag.size() == 10;
  if (range && (tag[7] != '-' || !all_digits(tag.substr(8, 2)))) return false;
  parse_whole(tag.substr(1, 3), blockette);
  parse_whole(tag.substr(5, 2), field);
  return true;
}

// Gives nothing for blank lines, '#' comments and lines whose first word is not a tag, so stray
// text between fields is passed over without an error.
std::optional<resp_line> classify(std::string_view raw, int number) {
  std::string_view text = trim(raw);
  if (text.empty() || text.front() == '#') return std::nullopt;
  std::string_view tag = first_word(text);
  resp_line line;
  bool range = false;
  if (!parse_tag(tag, line.blockette, line.field, range)) return std::nullopt;
  line.number = number;
  std::string_view rest = text.substr(tag.size());
  // Only the first colon separates label from value, so a time such as "2001,032,12:30:00" keeps
  // its own colons.
  std::size_t colon = rest.find(':');
  // A range tag makes a row even if a colon follows; a single-field tag makes one only without a
  // colon.
  line.row = range || colon == std::string_view::npos;
  if (line.row) line.words = split_words(rest);
  else line.value = trim(rest.substr(colon + 1));
  return line;
}

// The lines of one blockette, in file order.
struct blockette {
  int number = 0;
  std::vector<resp_line> lines;
  bool ends_file = false;  // the last blockette of the file, which a cut file may have lost the end of

  // Needs at least one line, which parse_resp provides by adding a line right after it creates a
  // blockette.
  int first_line() const { return lines.front().number; }

  // Null when the field is absent or occurs only as rows. starts_new_blockette lets the field
  // lines of one blockette only ascend, so at most one can match. The pointer refers into lines
  // and holds while that vector is unchanged.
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

// What a missing part of the last blockette means: the file was cut.
std::string cut_note(const blockette& b) {
  return b.ends_file ? " (the file ends inside this blockette)" : "";
}

// An absent field and a blank one both give an empty view; callers that insist on the line itself
// call required_field first.
std::string_view optional_word(const blockette& b, int f) {
  const resp_line* l = b.field(f);
  return l ? first_word(l->value) : std::string_view();
}

// The base of the required_ readers: this one asks for the line, required_word also for a word on
// it, and the number and count readers for a word that parses. An absent field has no line of its
// own, so the error names the blockette's first line.
const resp_line& required_field(const blockette& b, int f, const char* what) {
  const resp_line* l = b.field(f);
  if (!l)
    throw resp_error(b.first_line(), tag_name(b.number, f) + " (" + what + ") is missing" + cut_note(b));
  return *l;
}

std::string_view required_word(const blockette& b, int f, const char* what) {
  const resp_line& l = required_field(b, f, what);
  std::string_view word = first_word(l.value);
  if (word.empty())
    throw resp_error(l.number, tag_name(b.number, f) + " (" + what + ") is empty" + cut_note(b));
  return word;
}

// Only the first word of the value is read, so a unit or remark after the number is ignored. The
// field lookup in the error cannot be null, because required_word has already found the line.
double required_number(const blockette& b, int f, const char* what) {
  std::string_view word = required_word(b, f, what);
  double value = 0.0;
  if (!parse_real(word, value))
    throw resp_error(b.field(f)->number, tag_name(b.number, f) + " (" + what + "): \"" +
                                             std::string(word) + "\" is not a number" + cut_note(b));
  return value;
}

// Zero is a valid count: it stands for an empty table, and for stage 0 when the field is a stage
// number.
int required_count(const blockette& b, int f, const char* what) {
  std::string_view word = required_word(b, f, what);
  int value = 0;
  if (!parse_whole(word, value) || value < 0)
    throw resp_error(b.field(f)->number, tag_name(b.number, f) + " (" + what + "): \"" +
                                             std::string(word) + "\" is not a count" + cut_note(b));
  return value;
}

// The numbers of a table row, its index first; a row holds `columns` of
// them, as RESP writers print it (a shorter one was cut).
std::vector<double> row_numbers(const blockette& b, const resp_line& row, std::size_t columns) {
  std::vector<double> numbers;
  for (std::string_view w : row.words) {
    double value = 0.0;
    if (!parse_real(w, value))
      throw resp_error(row.number, tag_name(b.number, row.field) + ": \"" + std::string(w) +
                                       "\" is not a number" + cut_note(b));
    numbers.push_back(value);
  }
  // Only a shorter row is refused. Extra numbers stay in the result, which response_list_rows uses
  // to recognize rows that carry an index.
  if (numbers.size() < columns)
    throw resp_error(row.number, tag_name(b.number, row.field) + ": a row of " +
                                     std::to_string(columns) + " numbers expected, " +
                                     std::to_string(numbers.size()) + " found" + cut_note(b));
  return numbers;
}

// The rows of field f, which the count in field count_field announces.
std::vector<std::vector<double>> counted_rows(const blockette& b, int f, int count_field,
                                              const char* what, std::size_t columns) {
  int announced = required_count(b, count_field, what);
  std::vector<std::vector<double>> rows;
  for (const resp_line* row : b.rows(f)) rows.push_back(row_numbers(b, *row, columns));
  // Catches missing and surplus rows alike; an announced 0 with no rows gives an empty table.
  if (static_cast<int>(rows.size()) != announced)
    throw resp_error(b.first_line(), tag_name(b.number, count_field) + " announces " +
                                         std::to_string(announced) + " " + what + ", " +
                                         std::to_string(rows.size()) + " listed" + cut_note(b));
  return rows;
}

// Of the five numbers in a row, the second and third become the real and imaginary parts: "0
// -0.037 0.037 0 0" gives (-0.037, 0.037). The last two must be present and numeric but are
// dropped.
std::vector<std::complex<double>> complex_rows(const blockette& b, int f, int count_field,
                                               const char* what) {
  std::vector<std::complex<double>> values;
  for (const std::vector<double>& n : counted_rows(b, f, count_field, what, 5))
    values.emplace_back(n[1], n[2]);
  return values;
}

// Keeps the second number of each row, the one after the index, so columns must be at least 2.
// Numbers after it are checked and dropped.
std::vector<double> real_rows(const blockette& b, int f, int count_field, const char* what,
                              std::size_t columns) {
  std::vector<double> values;
  for (const std::vector<double>& n : counted_rows(b, f, count_field, what, columns))
    values.push_back(n[1]);
  return values;
}

// Compares in upper case, so "b" is read as 'B'; a longer word such as "AB" is refused even if its
// first letter is allowed. allowed must hold capitals.
char type_letter(const blockette& b, int f, const char* what, std::string_view allowed) {
  std::string_view word = required_word(b, f, what);
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word.front())));
  if (word.size() != 1 || allowed.find(letter) == std::string_view::npos)
    throw resp_error(b.field(f)->number, tag_name(b.number, f) + " (" + what + "): \"" +
                                             std::string(word) + "\" is not one of " +
                                             std::string(allowed) + cut_note(b));
  return letter;
}

// The line must be there but may be blank, which gives an empty string.
std::string units_word(const blockette& b, int f) {
  required_field(b, f, "response in units");
  return std::string(optional_word(b, f));
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Adds the line number and tag that parse_epoch_time does not know. Field f must exist, since the
// error looks its line up unchecked; both callers have just read it.
epoch_time time_field(const blockette& b, int f, std::string_view text) {
  try {
    return parse_epoch_time(text);
  } catch (const std::invalid_argument&) {
    throw resp_error(b.field(f)->number,
                     tag_name(b.number, f) + ": \"" + std::string(text) + "\" is not a time" + cut_note(b));
  }
}

std::string epoch_name(const channel_epoch& e) {
  return e.network + "." + e.station + "." + e.location + "." + e.channel + " from " +
         std::to_string(e.start.year) + "," + std::to_string(e.start.day);
}

// The last element of epochs_ is the epoch being read, and every handler works on that one.
// has_channel_ tells whether its B052 has been seen, without which stage blockettes are refused.
// Blockettes must be added in file order and finish called once, last.
class epoch_builder {
 public:
  void add(const blockette& b) {
    switch (b.number) {
      case 50: station(b); break;
      case 52: channel(b); break;
      case 53: poles_zeros(b); break;
      case 54: coefficients(b); break;
      case 55: response_list_rows(b); break;
      case 57: sampling(b); break;
      case 58: gain(b); break;
      case 61: fir(b); break;
      case 62: unsupported(b, 4); break;
      default: break;  // comments and other blockettes do not change the response
    }
  }

  // The epochs once the file has ended on the given line.
  std::vector<channel_epoch> finish(int last_line) {
    // The last epoch has no following blockette to close it, so it is checked here, before the
    // list is moved out and the builder is left without it.
    close_epoch(last_line, true);
    return std::move(epochs_);
  }

 private:
  void station(const blockette& b) {
    // The epoch before is checked first, while it is still the last element and stage_lines_ still
    // describes it.
    close_epoch(b.first_line(), false);
    channel_epoch e;
    e.station = std::string(required_word(b, 3, "station"));
    // The network line must be present, but its value may be blank.
    required_field(b, 16, "network");
    e.network = std::string(optional_word(b, 16));
    epochs_.push_back(std::move(e));
    has_channel_ = false;
  }

  void channel(const blockette& b) {
    if (epochs_.empty()) throw resp_error(b.first_line(), "a channel (B052) before its station (B050)");
    // A further B052 under the same station starts an epoch of its own. B050 is not repeated for
    // it, so station and network are copied from the epoch just closed.
    if (has_channel_) {
      close_epoch(b.first_line(), false);
      channel_epoch next;
      next.station = epochs_.back().station;
      next.network = epochs_.back().network;
      epochs_.push_back(std::move(next));
    }
    channel_epoch& e = epochs_.back();
    required_field(b, 3, "location");
    std::string_view location = optional_word(b, 3);
    e.location = location == "??" ? "" : std::string(location);
    e.channel = std::string(required_word(b, 4, "channel"));
    e.start = time_field(b, 22, required_word(b, 22, "start date"));
    std::string_view end = required_word(b, 23, "end date");
    // Only the first word is looked at, so "No Ending Time" counts as "No" in either case of
    // letters and leaves the end as it was initialized.
    if (!iequals(end, "No")) e.end = time_field(b, 23, end);
    has_channel_ = true;
  }

  // A channel epoch is whole when its stages run 1, 2, ... without a gap
  // and its stage-0 sensitivity is there.
  void close_epoch(int line, bool at_end_of_file) {
    const std::string cut = at_end_of_file ? ": the file ends before it" : "";
    if (at_end_of_file && epochs_.empty())
      throw resp_error(line, "the station (B050) is missing: the file ends before any channel response");
    // Reached by the first station of the file, which has nothing before it to check.
    if (epochs_.empty()) return;
    const channel_epoch& e = epochs_.back();
    if (!has_channel_) {
      if (at_end_of_file) throw resp_error(line, "the channel (B052) of station " + e.station + " is missing" + cut);
      return;
    }
    // Having no stages is an error only for the epoch at the end of the file. An earlier epoch
    // without them passes, because expected then stays 1 and the sensitivity test below is
    // skipped.
    if (at_end_of_file && e.stages.empty())
      throw resp_error(line, "the stages of " + epoch_name(e) + " are missing: the file ends before them");
    int expected = 1;
    // Relies on the stages coming in ascending number, whatever their order in the file. With
    // stages 0, 1, 2 and 4, expected has reached 3 when 4 turns up, and the error says that stage
    // 3 is missing after stage 2. Stage 0 stands outside the sequence.
    for (const auto& [number, s] : e.stages) {
      if (number < 1) continue;
      if (number != expected)
        throw resp_error(stage_lines_.at(number), "stage " + std::to_string(number) + " of " +
                                                      epoch_name(e) + " follows stage " +
                                                      std::to_string(expected - 1) + ": stage " +
                                                      std::to_string(expected) + " is missing");
      ++expected;
    }
    // The entry for stage 0 alone is not enough, since another blockette may have created it; its
    // gain must have been set too.
    auto zero = e.stages.find(0);
    if (expected > 1 && (zero == e.stages.end() || !zero->second.gain))
      throw resp_error(line, epoch_name(e) + " has stages but no stage-0 sensitivity (B058 of stage 0)" + cut);
    // Stage numbers start again in the next epoch, and emplace in stage_of would keep the old
    // lines if they were left here.
    stage_lines_.clear();
  }

  // Finds the stage named in field f, or creates it at its first mention, so several blockettes
  // can contribute to one stage in any order. The reference points into the last epoch and is for
  // use within the current handler, before epochs_ can grow.
  stage& stage_of(const blockette& b, int f) {
    if (!has_channel_)
      throw resp_error(b.first_line(), "B" + std::to_string(b.number) + " before any channel (B052)");
    int number = required_count(b, f, "stage sequence number");
    stage& s = epochs_.back().stages[number];
    s.number = number;
    // emplace leaves an existing entry alone, so the line kept is that of the first blockette of
    // the stage.
    stage_lines_.emplace(number, b.first_line());
    return s;
  }

  // Fields 3 to 6, laid out alike in the poles-and-zeros and the
  // coefficient blockettes: the transfer function type, the stage and its
  // input and output units.
  struct filter_head {
    char type;
    // A reference into the last epoch, so pushing to s.filters changes the stored stage.
    stage& s;
    std::string units;
  };
  // The input units are kept; of the output units only the presence of the line is checked.
  filter_head head_of(const blockette& b) {
    char type = type_letter(b, 3, "transfer function type", "ABD");
    stage& s = stage_of(b, 4);
    std::string units = units_word(b, 5);
    required_field(b, 6, "response out units");
    return {type, s, std::move(units)};
  }

  void poles_zeros(const blockette& b) {
    filter_head head = head_of(b);
    pole_zero_filter pz;
    pz.type = head.type;
    pz.a0 = required_number(b, 7, "A0 normalization factor");
    // Checked to be a number, but not stored.
    required_number(b, 8, "normalization frequency");
    pz.zeros = complex_rows(b, 10, 9, "zeros");
    pz.poles = complex_rows(b, 15, 14, "poles");
    // Filters are appended, so a stage with several filter blockettes keeps them all in file
    // order. The 53 records the blockette the filter came from.
    head.s.filters.push_back({53, std::move(head.units), std::move(pz)});
  }

  void coefficients(const blockette& b) {
    filter_head head = head_of(b);
    coefficient_filter c;
    c.type = head.type;
    // Rows hold an index, the coefficient and one more number, which is required but not used.
    c.numerators = real_rows(b, 8, 7, "numerators", 3);
    c.denominators = real_rows(b, 11, 10, "denominators", 3);
    head.s.filters.push_back({54, std::move(head.units), std::move(c)});
  }

  void response_list_rows(const blockette& b) {
    stage& s = stage_of(b, 3);
    std::string units = units_word(b, 4);
    required_field(b, 5, "response out units");
    response_list list;
    for (const std::vector<double>& row : counted_rows(b, 7, 6, "responses", 5)) {
      // Frequency, amplitude, its error, phase, its error; some writers put
      // the row's index first.
      const std::size_t first = row.size() > 5 ? 1 : 0;
      // Five numbers "0.1 1.0 0 90 0" are read from position 0, six numbers "1 0.1 1.0 0 90 0"
      // from position 1; both give frequency 0.1, amplitude 1.0 and phase 90. The two error
      // columns are dropped.
      list.frequencies.push_back(row[first]);
      list.amplitudes.push_back(row[first + 1]);
      list.phases.push_back(row[first + 3]);
    }
    if (std::optional<list_fault> fault = find_list_fault(list)) {
      // Entries were added one per row of field 7, so the fault's entry number also picks its row.
      // A list without rows has no such line, and the blockette's first line is named instead.
      const std::vector<const resp_line*> lines = b.rows(7);
      const int line = lines.empty() ? b.first_line() : lines[fault->entry]->number;
      throw resp_error(line, "B055 (response list): " + fault->what);
    }
    s.filters.push_back({55, std::move(units), std::move(list)});
  }

  void fir(const blockette& b) {
    stage& s = stage_of(b, 3);
    required_field(b, 4, "response name");
    fir_filter f;
    f.symmetry = type_letter(b, 5, "symmetry code", "ABC");
    std::string units = units_word(b, 6);
    required_field(b, 7, "response out units");
    // The rows hold an index and a coefficient; the list is passed with the symmetry letter to
    // expand_taps, and its result is what the stage stores.
    f.taps = expand_taps(f.symmetry, real_rows(b, 9, 8, "coefficients", 2));
    s.filters.push_back({61, std::move(units), std::move(f)});
  }

  void sampling(const blockette& b) {
    stage& s = stage_of(b, 3);
    // A stage has at most one decimation: a second one is an error and does not replace the first.
    if (s.sampling)
      throw resp_error(b.first_line(), "stage " + std::to_string(s.number) + " has a second decimation (B057)");
    decimation d;
    d.input_rate = required_number(b, 4, "input sample rate");
    d.factor = required_count(b, 5, "decimation factor");
    // Offset and estimated delay must be present and well formed, but their values are not kept.
    required_count(b, 6, "decimation offset");
    required_number(b, 7, "estimated delay");
    d.correction = required_number(b, 8, "correction applied");
    s.sampling = d;
  }

  // Serves ordinary stages and stage 0 alike; for stage 0 the value is the sensitivity that
  // close_epoch demands. As with decimation, a second gain for the same stage is refused.
  void gain(const blockette& b) {
    stage& s = stage_of(b, 3);
    if (s.gain)
      throw resp_error(b.first_line(), "stage " + std::to_string(s.number) + " has a second gain (B058)");
    double value = required_number(b, 4, "gain");
    s.gain_frequency = required_number(b, 5, "frequency of gain");
    required_count(b, 6, "number of calibrations");
    s.gain = value;
  }

  // Records the blockette's number in its stage and reads on, so the parse itself does not fail;
  // the blockette's other fields are not examined.
  void unsupported(const blockette& b, int stage_field) {
    stage_of(b, stage_field).unsupported.push_back(b.number);
  }

  std::vector<channel_epoch> epochs_;
  // Cleared by each station and set once a channel's fields have been read.
  bool has_channel_ = false;
  std::map<int, int> stage_lines_;  // the first line of each stage of the epoch being read
};

// Another blockette number, or a field line whose number is not above the
// last field line's, begins a new blockette; rows (whose fields may come
// after the field lines) never do.
bool starts_new_blockette(const blockette& current, const resp_line& line) {
  if (current.lines.empty() || line.blockette != current.number) return true;
  if (line.row) return false;
  // Rows are skipped to reach the last field line. In B053, field 14 after field 9 and its rows
  // continues the blockette because 14 > 9; a following field 3 is not above 14 and opens a new
  // one, even though the number 53 is the same.
  for (auto it = current.lines.rbegin(); it != current.lines.rend(); ++it)
    if (!it->row) return line.field <= it->field;
  // Only rows so far, so a field line of the same number joins them.
  return false;
}

}  // namespace

// Reads "year[,day[,hour[:minute[:second]]]]" and throws std::invalid_argument holding the text if
// a part is malformed or out of range. Parts left off take the start of their span: day 1, minute
// 0, second 0.
epoch_time parse_epoch_time(std::string_view text) {
  auto bad = [&] { return std::invalid_argument(std::string(text)); };
  std::vector<std::string_view> parts;
  // Splitting at commas yields at least one part, even for an empty text, so parts[0] exists. A
  // trailing comma yields an empty last part, which then fails to parse.
  for (std::size_t pos = 0;;) {
    std::size_t comma = text.find(',', pos);
    parts.push_back(text.substr(pos, comma == std::string_view::npos ? comma : comma - pos));
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  if (parts.size() > 3) throw bad();
  epoch_time t;
  if (!parse_whole(parts[0], t.year) || t.year < 1 || t.year > 9999) throw bad();
  t.day = 1;
  // Day 366 is accepted in every year, leap year or not.
  if (parts.size() > 1 && (!parse_whole(parts[1], t.day) || t.day < 1 || t.day > 366)) throw bad();
  if (parts.size() < 3) return t;

  std::string_view clock = parts[2];
  int hour = 0, minute = 0;
  double second = 0.0;
  std::size_t first = clock.find(':');
  // Without a colon, first is npos and substr takes the whole text as the hour.
  if (!parse_whole(clock.substr(0, first), hour) || hour < 0 || hour > 23) throw bad();
  if (first != std::string_view::npos) {
    std::string_view rest = clock.substr(first + 1);
    std::size_t second_colon = rest.find(':');
    if (!parse_whole(rest.substr(0, second_colon), minute) || minute < 0 || minute > 59) throw bad();
    // The bound of 61 lets a leap second such as 60.5 through.
    if (second_colon != std::string_view::npos &&
        (!parse_real(rest.substr(second_colon + 1), second) || second < 0.0 || second >= 61.0))
      throw bad();
  }
  // "2001,032,12:30:15.5" gives 43200 + 1800 + 15.5 = 45015.5 seconds into day 32.
  t.seconds = hour * 3600.0 + minute * 60.0 + second;
  return t;
}

std::vector<channel_epoch> parse_resp(std::string_view text) {
  std::vector<blockette> blockettes;
  int number = 0;
  std::size_t pos = 0;
  // A final newline does not count as one more, empty line, because pos then equals the size.
  while (pos < text.size()) {
    std::size_t newline = text.find('\n', pos);
    std::size_t stop = newline == std::string_view::npos ? text.size() : newline;
    // The number rises before the line is judged, so skipped lines count and errors match the
    // file. A '\r' before the newline is among the blanks trimmed away.
    std::optional<resp_line> line = classify(text.substr(pos, stop - pos), ++number);
    pos = stop + 1;
    if (!line) continue;
    if (blockettes.empty() || starts_new_blockette(blockettes.back(), *line))
      blockettes.push_back(blockette{line->blockette, {}});
    blockettes.back().lines.push_back(std::move(*line));
  }
  // Can be set only once all lines are grouped, and must be set before the builder runs, because
  // cut_note reads it when an error is worded.
  if (!blockettes.empty()) blockettes.back().ends_file = true;
  epoch_builder builder;
  for (const blockette& b : blockettes) builder.add(b);
  return builder.finish(std::max(number, 1));
}

}  // namespace standins::evalresp
