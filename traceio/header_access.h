#pragma once
// Reading and writing the words of a header in memory, and the words the
// trace-file operations themselves look at.
#include <bit>
#include <cstdint>

#include "traceio/header_fields.h"

namespace traceio::detail {

namespace word {
inline constexpr int DELTA = 0, B = 5, E = 6, NVHDR = 76, NPTS = 79, IFTYPE = 85, LEVEN = 105,
                     LOVROK = 107, LCALDA = 108;
}
// Words 0..109 are numbers and take the file's byte order; the text after
// them is bytes.
inline constexpr int number_words = 110;
inline constexpr int code_ITIME = 1, code_IRLIM = 2, code_IAMPH = 3, code_IXY = 4;

inline std::int32_t int_word(const header& h, int w) {
  return static_cast<std::int32_t>(h.words[w]);
}
inline float real_word(const header& h, int w) { return std::bit_cast<float>(h.words[w]); }
inline void set_int_word(header& h, int w, std::int32_t v) {
  h.words[w] = static_cast<std::uint32_t>(v);
}
inline void set_real_word(header& h, int w, float v) {
  h.words[w] = std::bit_cast<std::uint32_t>(v);
}

// The data sections of a file with this header: the samples, and a second
// section when the trace is not evenly spaced or is a spectrum or x-y pair.
// Only a LEVEN of 0 means unevenly spaced; files that left it unset are read
// as evenly spaced.
inline int data_sections(const header& h) {
  std::int32_t type = int_word(h, word::IFTYPE);
  bool paired = type == code_IRLIM || type == code_IAMPH || type == code_IXY;
  return int_word(h, word::LEVEN) == 0 || paired ? 2 : 1;
}

// E = B + (count - 1) * DELTA in 32-bit floats.
inline float end_time(float begin, int count, float delta) {
  return begin + static_cast<float>(count - 1) * delta;
}

}  // namespace traceio::detail
