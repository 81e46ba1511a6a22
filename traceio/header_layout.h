#pragma once
// The header of a SAC binary trace file, version 6: one table of every slot
// of the 632 bytes, in file order, from which the field names, their kinds,
// their words and the listing order are all derived. Nothing else in the
// project knows a word number.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace traceio {

enum class field_kind { real, integer, enumerated, logical, text };

// X(name, kind, bytes) for a named field; GAP(kind, words) for words that
// are internal or unused.
#define TRACEIO_HEADER_LAYOUT(X, GAP)                                                             \
  X(DELTA, real, 4) X(DEPMIN, real, 4) X(DEPMAX, real, 4) X(SCALE, real, 4) X(ODELTA, real, 4)   \
  X(B, real, 4) X(E, real, 4) X(O, real, 4) X(A, real, 4) GAP(real, 1)                           \
  X(T0, real, 4) X(T1, real, 4) X(T2, real, 4) X(T3, real, 4) X(T4, real, 4) X(T5, real, 4)      \
  X(T6, real, 4) X(T7, real, 4) X(T8, real, 4) X(T9, real, 4) X(F, real, 4)                      \
  X(RESP0, real, 4) X(RESP1, real, 4) X(RESP2, real, 4) X(RESP3, real, 4) X(RESP4, real, 4)      \
  X(RESP5, real, 4) X(RESP6, real, 4) X(RESP7, real, 4) X(RESP8, real, 4) X(RESP9, real, 4)      \
  X(STLA, real, 4) X(STLO, real, 4) X(STEL, real, 4) X(STDP, real, 4)                            \
  X(EVLA, real, 4) X(EVLO, real, 4) X(EVEL, real, 4) X(EVDP, real, 4) X(MAG, real, 4)            \
  X(USER0, real, 4) X(USER1, real, 4) X(USER2, real, 4) X(USER3, real, 4) X(USER4, real, 4)      \
  X(USER5, real, 4) X(USER6, real, 4) X(USER7, real, 4) X(USER8, real, 4) X(USER9, real, 4)      \
  X(DIST, real, 4) X(AZ, real, 4) X(BAZ, real, 4) X(GCARC, real, 4) GAP(real, 2)                 \
  X(DEPMEN, real, 4) X(CMPAZ, real, 4) X(CMPINC, real, 4) X(XMINIMUM, real, 4)                   \
  X(XMAXIMUM, real, 4) X(YMINIMUM, real, 4) X(YMAXIMUM, real, 4) GAP(real, 7)                    \
  X(NZYEAR, integer, 4) X(NZJDAY, integer, 4) X(NZHOUR, integer, 4) X(NZMIN, integer, 4)         \
  X(NZSEC, integer, 4) X(NZMSEC, integer, 4) X(NVHDR, integer, 4) X(NORID, integer, 4)           \
  X(NEVID, integer, 4) X(NPTS, integer, 4) GAP(integer, 1) X(NWFID, integer, 4)                  \
  X(NXSIZE, integer, 4) X(NYSIZE, integer, 4) GAP(integer, 1)                                    \
  X(IFTYPE, enumerated, 4) X(IDEP, enumerated, 4) X(IZTYPE, enumerated, 4) GAP(enumerated, 1)    \
  X(IINST, enumerated, 4) X(ISTREG, enumerated, 4) X(IEVREG, enumerated, 4)                      \
  X(IEVTYP, enumerated, 4) X(IQUAL, enumerated, 4) X(ISYNTH, enumerated, 4)                      \
  X(IMAGTYP, enumerated, 4) X(IMAGSRC, enumerated, 4) GAP(enumerated, 8)                         \
  X(LEVEN, logical, 4) X(LPSPOL, logical, 4) X(LOVROK, logical, 4) X(LCALDA, logical, 4)         \
  GAP(logical, 1)                                                                                \
  X(KSTNM, text, 8) X(KEVNM, text, 16) X(KHOLE, text, 8) X(KO, text, 8) X(KA, text, 8)           \
  X(KT0, text, 8) X(KT1, text, 8) X(KT2, text, 8) X(KT3, text, 8) X(KT4, text, 8)                \
  X(KT5, text, 8) X(KT6, text, 8) X(KT7, text, 8) X(KT8, text, 8) X(KT9, text, 8)                \
  X(KF, text, 8) X(KUSER0, text, 8) X(KUSER1, text, 8) X(KUSER2, text, 8) X(KCMPNM, text, 8)     \
  X(KNETWK, text, 8) X(KDATRD, text, 8) X(KINST, text, 8)

// Every named field, in header order.
enum class field : int {
#define TRACEIO_FIELD_ENUMERATOR(name, kind, bytes) name,
#define TRACEIO_NO_ENUMERATOR(kind, words)
  TRACEIO_HEADER_LAYOUT(TRACEIO_FIELD_ENUMERATOR, TRACEIO_NO_ENUMERATOR)
#undef TRACEIO_FIELD_ENUMERATOR
#undef TRACEIO_NO_ENUMERATOR
};

inline constexpr int header_words = 158;
inline constexpr int header_bytes = 632;
// Words before this one are numbers and take the file's byte order; the
// text after them is bytes.
inline constexpr int number_words = 110;

struct field_info {
  std::string_view name;  // upper case
  field_kind kind;
  int word;    // 4-byte word of the header (0..157) where the field begins
  int length;  // bytes: 4, or 8 or 16 for text
  field id;
};

namespace detail {

// One slot of the header; an empty name is internal or unused.
struct slot {
  std::string_view name;
  field_kind kind;
  int bytes;
};

inline constexpr slot layout[] = {
#define TRACEIO_NAMED_SLOT(name, kind, bytes) slot{#name, field_kind::kind, bytes},
#define TRACEIO_GAP_SLOT(kind, words) slot{"", field_kind::kind, 4 * (words)},
    TRACEIO_HEADER_LAYOUT(TRACEIO_NAMED_SLOT, TRACEIO_GAP_SLOT)
#undef TRACEIO_NAMED_SLOT
#undef TRACEIO_GAP_SLOT
};

constexpr std::size_t named_slots() {
  std::size_t n = 0;
  for (const slot& s : layout) n += s.name.empty() ? 0 : 1;
  return n;
}

constexpr int bytes_of_kind(field_kind kind) {
  int bytes = 0;
  for (const slot& s : layout) bytes += s.kind == kind ? s.bytes : 0;
  return bytes;
}

// Reals, then integers, enumerated values, logicals and text, each kind in
// one run of words.
constexpr bool kinds_in_file_order() {
  for (std::size_t i = 1; i < std::size(layout); ++i)
    if (layout[i].kind < layout[i - 1].kind) return false;
  return true;
}

constexpr std::array<field_info, named_slots()> field_table() {
  std::array<field_info, named_slots()> table{};
  int byte = 0;
  std::size_t next = 0;
  for (const slot& s : layout) {
    if (!s.name.empty()) {
      table[next] = {s.name, s.kind, byte / 4, s.bytes, static_cast<field>(next)};
      ++next;
    }
    byte += s.bytes;
  }
  return table;
}

inline constexpr std::array<field_info, named_slots()> fields = field_table();

static_assert(bytes_of_kind(field_kind::real) == 70 * 4);
static_assert(bytes_of_kind(field_kind::integer) + bytes_of_kind(field_kind::enumerated) +
                  bytes_of_kind(field_kind::logical) == 40 * 4);
static_assert(bytes_of_kind(field_kind::text) == 192);
static_assert(bytes_of_kind(field_kind::real) + 40 * 4 + 192 == header_bytes);
static_assert(kinds_in_file_order());
static_assert(fields.back().word * 4 + fields.back().length == header_bytes);

}  // namespace detail

constexpr const field_info& info(field f) { return detail::fields[static_cast<std::size_t>(f)]; }
constexpr int word_of(field f) { return info(f).word; }
constexpr int byte_of(field f) { return 4 * info(f).word; }

static_assert(byte_of(field::B) == 20 && byte_of(field::T6) == 64 && byte_of(field::DEPMEN) == 224);
static_assert(byte_of(field::NZYEAR) == 280 && byte_of(field::NPTS) == 316);
static_assert(byte_of(field::IFTYPE) == 340 && byte_of(field::LEVEN) == 420);
static_assert(byte_of(field::KSTNM) == 440 && byte_of(field::KHOLE) == 464);
static_assert(byte_of(field::KCMPNM) == 600 && byte_of(field::KINST) == 624);
static_assert(word_of(field::LCALDA) < number_words && word_of(field::KSTNM) == number_words);

// Every named field, in header order: the order of a listing.
inline constexpr std::span<const field_info> header_fields() { return detail::fields; }

// The field of a name: matched regardless of case on its first 8
// characters, trailing blanks ignored.
std::optional<field> find_field(std::string_view name);

// Enumerated values: the code of a name (matched like a field name) and the
// name of a code.
std::optional<int> enum_code(std::string_view name);
std::optional<std::string_view> enum_name(int code);

}  // namespace traceio
