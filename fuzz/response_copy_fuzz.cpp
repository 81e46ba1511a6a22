// The reader of evalresp's spectrum copy on arbitrary text, read from a
// file as the run reads it: the first byte gives the number of records
// asked for, the second the size the reader's buffer starts at, the rest
// is the copy. Whatever the buffer, the outcome and the values must be
// those of the same records cut from the whole text by the grammar's own
// line and number functions.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "freeform/grammar.h"
#include "freeform/line_reader.h"
#include "fuzz/memory_file.h"
#include "instcor/response_retrieval.h"

namespace {

using instcor::records_outcome;

constexpr int most_records = 256;

records_outcome records_of_whole_text(std::string_view text, int count, specaid::cfloat* r) {
  std::size_t pos = 0;
  for (int k = 0; k < count; ++k) {
    if (pos >= text.size()) return {records_outcome::too_few, k + 1};
    float values[3];
    if (!freeform::parse_reals(freeform::next_line(text, pos), values, 3))
      return {records_outcome::not_three_numbers, k + 1};
    r[k] = specaid::cfloat(values[1], values[2]);
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int count = data[0];
  const std::size_t buffer_size = 1 + data[1];
  static fuzz::memory_file file;
  const std::string path = file.fill(data + 2, size - 2);

  freeform::line_reader lines(buffer_size);
  if (!lines.open(path)) std::abort();
  specaid::cfloat streamed[most_records] = {};
  const records_outcome got = instcor::parse_response_records(lines, count, streamed);
  if (lines.failed()) std::abort();

  specaid::cfloat expected[most_records] = {};
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  const records_outcome want = records_of_whole_text(text, count, expected);
  if (got.result != want.result || got.record != want.record) std::abort();
  if (std::memcmp(streamed, expected, sizeof streamed) != 0) std::abort();
  return 0;
}
