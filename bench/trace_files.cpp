/*
 * Builds SAC files of a chosen length in memory from the bundled record. The record is loaded and
 * brought into machine byte order once; a request then copies its header, repeats its samples and
 * rewrites the count and end time to match. Header fields are addressed by the index of their
 * 4-byte word.
 */
#include "bench/trace_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace bench {

namespace {

// 110 words of 4 bytes and 192 bytes of text: 440 + 192 = 632, where the samples start.
constexpr std::size_t header_bytes = 632;
constexpr std::size_t numeric_words = 110;  // words before the 192 bytes of text
constexpr std::size_t word_e = 6, word_delta = 0, word_b = 5, word_nvhdr = 76, word_npts = 79;

// memcpy because the characters of a string cannot be read directly as an integer; the word must
// lie within bytes.
std::uint32_t word_at(const std::string& bytes, std::size_t word) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + 4 * word, 4);
  return value;
}

void set_word(std::string& bytes, std::size_t word, std::uint32_t value) {
  std::memcpy(bytes.data() + 4 * word, &value, 4);
}

float real_at(const std::string& bytes, std::size_t word) {
  float value = 0;
  std::memcpy(&value, bytes.data() + 4 * word, 4);
  return value;
}

void set_real(std::string& bytes, std::size_t word, float value) {
  std::memcpy(bytes.data() + 4 * word, &value, 4);
}

// Every numeric word of header and data turned round; the text is bytes.
void swap_words(std::string& bytes) {
  for (std::size_t offset = 0; offset + 4 <= bytes.size(); offset += 4) {
    if (offset >= 4 * numeric_words && offset < header_bytes) continue;
    std::swap(bytes[offset], bytes[offset + 3]);
    std::swap(bytes[offset + 1], bytes[offset + 2]);
  }
}

std::string record_in_machine_order() {
  std::string bytes = read_bytes(source_file("examples/data/IU.COLA.00.BHZ"));
  if (bytes.size() < header_bytes) throw std::runtime_error("bundled record is too short");
  // The header version tells the byte order: a 6 stored the other way round reads as 100663296.
  // The second check rejects what swapping did not mend.
  if (word_at(bytes, word_nvhdr) != 6) swap_words(bytes);
  if (word_at(bytes, word_nvhdr) != 6) throw std::runtime_error("bundled record is not SAC");
  return bytes;
}

}  // namespace

std::string record_of_length(int samples) {
  // Loaded on the first call and kept for later ones; if loading throws, the next call tries
  // again.
  static const std::string record = record_in_machine_order();
  const std::size_t recorded = word_at(record, word_npts);
  std::string bytes = record.substr(0, header_bytes);
  bytes.reserve(header_bytes + 4 * static_cast<std::size_t>(samples));
  for (std::size_t written = 0; written < static_cast<std::size_t>(samples);) {
    // With 1000 recorded samples and 2500 wanted, the passes append 1000, 1000 and 500.
    const std::size_t count = std::min(recorded, static_cast<std::size_t>(samples) - written);
    bytes.append(record, header_bytes, 4 * count);
    written += count;
  }
  set_word(bytes, word_npts, static_cast<std::uint32_t>(samples));
  // The last sample lies samples - 1 intervals after B: 1000 samples at 0.1 s from 0 end at 99.9.
  set_real(bytes, word_e, real_at(bytes, word_b) + static_cast<float>(samples - 1) * real_at(bytes, word_delta));
  return bytes;
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushed here because the stream's destructor would hide a failed write.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string source_file(const std::string& relative) { return SEISMO_SOURCE_DIR "/" + relative; }

}  // namespace bench
