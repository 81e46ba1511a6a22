// The reader of evalresp's spectrum copy on arbitrary text: the first byte
// gives the number of records asked for, the rest is the copy.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "instcor/response_retrieval.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int count = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  specaid::cfloat r[256] = {};
  const instcor::records_outcome got = instcor::parse_response_records(text, count, r);
  const bool ok = got.result == instcor::records_outcome::ok;
  if (!ok && (got.record < 1 || got.record > count)) std::abort();
  return 0;
}
