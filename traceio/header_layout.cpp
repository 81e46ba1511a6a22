/*
 * Looks up header fields and enumerated values by name, and names by code. Both name lookups first
 * bring the argument to the same key form, then compare it exactly with upper-case table entries,
 * so a new entry must be in upper case and at most 8 characters long to be found. Fields come from
 * the layout table, while the enumerated values are listed here.
 */
#include "traceio/header_layout.h"

#include <string>

#include "freeform/fixed_text.h"

namespace traceio {
namespace {

struct enum_entry {
  std::string_view name;
  int code;
};

// Codes 98 to 102 have no entry; the last one, IOS, is 103.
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

// A name as it is matched: its first 8 characters without trailing blanks,
// in upper case.
std::string match_key(std::string_view name) {
  // Characters past the eighth are dropped before blanks are trimmed, so "kstnm   " gives KSTNM
  // and "XMINIMUM2" gives XMINIMUM.
  std::string key(freeform::without_trailing_blanks(name.substr(0, 8)));
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

}  // namespace

std::optional<field> find_field(std::string_view name) {
  std::string key = match_key(name);
  // Gaps in the layout are left out of this table, so an empty key matches no field.
  for (const field_info& f : header_fields())
    if (f.name == key) return f.id;
  return std::nullopt;
}

std::optional<int> enum_code(std::string_view name) {
  std::string key = match_key(name);
  for (const enum_entry& e : enum_values)
    if (e.name == key) return e.code;
  return std::nullopt;
}

std::optional<std::string_view> enum_name(int code) {
  // The result views a string literal, so it stays valid after the call. An unlisted code, such as
  // the undefined -12345, gives nothing.
  for (const enum_entry& e : enum_values)
    if (e.code == code) return e.name;
  return std::nullopt;
}

}  // namespace traceio
