/*
 * Describes the header by position and builds from that a table of named fields, which the lookups
 * by name search in order. A word number is never written beside a name: it follows from the
 * name's place in its kind's array and the first word of that kind. The same boundaries decide
 * which undefined value goes into which word of a fresh header. The field table and the current
 * header are created on first use and then live until the program ends. The current header is
 * shared by its callers and can be changed through the reference they get.
 */
#include "traceio/header_fields.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace traceio {
namespace {

// The kinds lie in consecutive runs: reals in words 0 to 69, integers 70 to 84, enumerated values
// 85 to 104, logicals 105 to 109, then text. The name arrays may end before their run does, which
// leaves the last words of the run unnamed.
constexpr int first_integer_word = 70;
constexpr int first_enumerated_word = 85;
constexpr int first_logical_word = 105;
constexpr int first_text_word = 110;
constexpr int first_text_byte = first_text_word * 4;

// Names of the words of one kind, in order; an empty name is a word that is
// internal or unused.
constexpr std::string_view real_names[] = {
    "DELTA",  "DEPMIN", "DEPMAX", "SCALE",    "ODELTA",   "B",        "E",        "O",
    "A",      "",       "T0",     "T1",       "T2",       "T3",       "T4",       "T5",
    "T6",     "T7",     "T8",     "T9",       "F",        "RESP0",    "RESP1",    "RESP2",
    "RESP3",  "RESP4",  "RESP5",  "RESP6",    "RESP7",    "RESP8",    "RESP9",    "STLA",
    "STLO",   "STEL",   "STDP",   "EVLA",     "EVLO",     "EVEL",     "EVDP",     "MAG",
    "USER0",  "USER1",  "USER2",  "USER3",    "USER4",    "USER5",    "USER6",    "USER7",
    "USER8",  "USER9",  "DIST",   "AZ",       "BAZ",      "GCARC",    "",         "",
    "DEPMEN", "CMPAZ",  "CMPINC", "XMINIMUM", "XMAXIMUM", "YMINIMUM", "YMAXIMUM"};

// Position decides the word: NPTS is at index 9, so its word is 70 + 9 = 79. The empty entry must
// stay, or NWFID and the names after it would move down a word.
constexpr std::string_view integer_names[] = {
    "NZYEAR", "NZJDAY", "NZHOUR", "NZMIN", "NZSEC", "NZMSEC", "NVHDR",
    "NORID",  "NEVID",  "NPTS",   "",      "NWFID", "NXSIZE", "NYSIZE"};

constexpr std::string_view enumerated_names[] = {"IFTYPE", "IDEP",   "IZTYPE", "",
                                                 "IINST",  "ISTREG", "IEVREG", "IEVTYP",
                                                 "IQUAL",  "ISYNTH", "IMAGTYP", "IMAGSRC"};

constexpr std::string_view logical_names[] = {"LEVEN", "LPSPOL", "LOVROK", "LCALDA"};

// Text fields are 8 bytes wide except KEVNM.
constexpr std::string_view text_names[] = {
    "KSTNM", "KEVNM", "KHOLE",  "KO",     "KA",     "KT0",    "KT1",    "KT2",
    "KT3",   "KT4",   "KT5",    "KT6",    "KT7",    "KT8",    "KT9",    "KF",
    "KUSER0", "KUSER1", "KUSER2", "KCMPNM", "KNETWK", "KDATRD", "KINST"};

struct enum_entry {
  std::string_view name;
  int code;
};

// Codes run without a gap from 1 to 97, then jump to 103, so 98 to 102 have no name.
constexpr enum_entry enum_values[] = {
    {"ITIME", 1},     {"IRLIM", 2},   {"IAMPH", 3},    {"IXY", 4},       {"IUNKN", 5},
    {"IDISP", 6},     {"IVEL", 7},    {"IACC", 8},     {"IB", 9},        {"IDAY", 10},
    {"IO", 11},       {"IA", 12},     {"IT0", 13},     {"IT1", 14},      {"IT2", 15},
    {"IT3", 16},      {"IT4", 17},    {"IT5", 18},     {"IT6", 19},      {"IT7", 20},
    {"IT8", 21},      {"IT9", 22},    {"IRADNV", 23},  {"ITANNV", 24},   {"IRADEV", 25},
    {"ITANEV", 26},   {"INORTH", 27}, {"IEAST", 28},   {"IHORZA", 29},   {"IDOWN", 30},
    {"IUP", 31},      {"ILLLBB", 32}, {"IWWSN1", 33},  {"IWWSN2", 34},   {"IHGLP", 35},
    {"ISRO", 36},     {"INUCL", 37},  {"IPREN", 38},   {"IPOSTN", 39},   {"IQUAKE", 40},
    {"IPREQ", 41},    {"IPOSTQ", 42}, {"ICHEM", 43},   {"IOTHER", 44},   {"IGOOD", 45},
    {"IGLCH", 46},    {"IDROP", 47},  {"ILOWSN", 48},  {"IRLDTA", 49},   {"IVOLTS", 50},
    {"IXYZ", 51},     {"IMB", 52},    {"IMS", 53},     {"IML", 54},      {"IMW", 55},
    {"IMD", 56},      {"IMX", 57},    {"INEIC", 58},   {"IPDEQ", 59},    {"IPDEW", 60},
    {"IPDE", 61},     {"IISC", 62},   {"IREB", 63},    {"IUSGS", 64},    {"IBRK", 65},
    {"ICALTECH", 66}, {"ILLNL", 67},  {"IEVLOC", 68},  {"IJSOP", 69},    {"IUSER", 70},
    {"IUNKNOWN", 71}, {"IQB", 72},    {"IQB1", 73},    {"IQB2", 74},     {"IQBX", 75},
    {"IQMT", 76},     {"IEQ", 77},    {"IEQ1", 78},    {"IEQ2", 79},     {"IME", 80},
    {"IEX", 81},      {"INU", 82},    {"INC", 83},     {"IO_", 84},      {"IL", 85},
    {"IR", 86},       {"IT", 87},     {"IU", 88},      {"IEQ3", 89},     {"IEQ0", 90},
    {"IEX0", 91},     {"IQC", 92},    {"IQB0", 93},    {"IGEY", 94},     {"ILIT", 95},
    {"IMET", 96},     {"IODOR", 97},  {"IOS", 103}};

// The index advances over empty names too, so the words after a gap keep their right numbers
// although the gap itself gets no entry.
template <std::size_t N>
void add_words(std::vector<field_info>& table, const std::string_view (&names)[N],
               field_kind kind, int first_word) {
  for (std::size_t i = 0; i < N; ++i)
    if (!names[i].empty()) table.push_back({names[i], kind, first_word + static_cast<int>(i), 4});
}

std::vector<field_info> build_table() {
  std::vector<field_info> table;
  add_words(table, real_names, field_kind::real, 0);
  add_words(table, integer_names, field_kind::integer, first_integer_word);
  add_words(table, enumerated_names, field_kind::enumerated, first_enumerated_word);
  add_words(table, logical_names, field_kind::logical, first_logical_word);
  // Text fields differ in width, so the word is counted up instead of taken from the index. KSTNM
  // begins at word 110 and KEVNM at 112; KEVNM's 16 bytes take four words, which puts KHOLE at
  // 116.
  int word = first_text_word;
  for (std::string_view name : text_names) {
    int length = name == "KEVNM" ? 16 : 8;
    table.push_back({name, field_kind::text, word, length});
    word += length / 4;
  }
  return table;
}

const std::vector<field_info>& table() {
  // Built once and not changed afterwards, so spans and references into it stay valid.
  static const std::vector<field_info> fields = build_table();
  return fields;
}

// A name as it is matched: its first 8 characters without trailing blanks,
// in upper case.
std::string match_key(std::string_view name) {
  // The cut comes before the blanks are removed, so "XMINIMUM2" matches XMINIMUM, and a name with
  // blanks up to its eighth character matches whatever follows them.
  name = name.substr(0, 8);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string key(name);
  // Only the letters a to z are changed, whatever the locale.
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

void put_text(header& h, int word, int length, std::string_view value) {
  char* at = reinterpret_cast<char*>(h.words.data()) + word * 4;
  // The whole width is blanked before the copy, and a value longer than the field is cut to
  // length.
  std::memset(at, ' ', static_cast<std::size_t>(length));
  std::memcpy(at, value.data(), std::min<std::size_t>(value.size(), length));
}

}  // namespace

std::span<const field_info> header_fields() { return table(); }

std::optional<field_info> find_field(std::string_view name) {
  std::string key = match_key(name);
  // Unnamed words are not in the table, so an empty or blank name finds nothing.
  for (const field_info& f : table())
    if (f.name == key) return f;
  return std::nullopt;
}

std::optional<int> enum_code(std::string_view name) {
  std::string key = match_key(name);
  for (const enum_entry& e : enum_values)
    if (e.name == key) return e.code;
  return std::nullopt;
}

std::optional<std::string_view> enum_name(int code) {
  // The undefined value -12345 is not in the table and so gives no name, like any other unlisted
  // code.
  for (const enum_entry& e : enum_values)
    if (e.code == code) return e.name;
  return std::nullopt;
}

header undefined_header() {
  header h;
  const auto undefined_real = std::bit_cast<std::uint32_t>(-12345.0f);
  const auto undefined_int = static_cast<std::uint32_t>(-12345);
  for (int w = 0; w < first_integer_word; ++w) h.words[w] = undefined_real;
  for (int w = first_integer_word; w < first_logical_word; ++w) h.words[w] = undefined_int;
  for (int w = first_logical_word; w < first_text_word; ++w) h.words[w] = 0;
  // This treats the text as 8-byte pieces, which leaves "-12345" in both halves of KEVNM, at words
  // 112 and 114. The 16-byte write that follows blanks the second half, so it must come after the
  // loop.
  for (int w = first_text_word; w < header_words; w += 2) put_text(h, w, 8, "-12345");
  put_text(h, find_field("KEVNM")->word, 16, "-12345");
  return h;
}

header& current_header() {
  // Starts out undefined on the first call; later calls return the same object with the changes
  // made to it.
  static header h = undefined_header();
  return h;
}

}  // namespace traceio
