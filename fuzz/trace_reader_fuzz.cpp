// The trace reader on arbitrary bytes: a file of checked size (read_header,
// read_trace and rsac1 into a bounded buffer) and the same bytes through a
// pipe, whose size is unknown. Both must give the same outcome.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/memory_file.h"
#include "posixio/file_io.h"
#include "traceio/sac.h"
#include "traceio/trace.h"

namespace {

constexpr int buffer_samples = 4096;
constexpr std::size_t pipe_bytes = 65536;  // what a pipe holds without a reader

// Bit for bit: a sample may be any pattern, NaN included.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), 4 * a.size()) == 0);
}

bool same(const traceio::trace& a, const traceio::trace& b) {
  return a.header == b.header && same_bits(a.samples, b.samples) && same_bits(a.second, b.second);
}

// The bytes written whole into a pipe, read back through its name.
traceio::outcome<traceio::trace> read_through_pipe(const std::uint8_t* data, std::size_t size) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) std::abort();
  const posixio::byte_span piece{data, size};
  if (!posixio::write_all(ends[1], std::span(&piece, 1))) std::abort();
  ::close(ends[1]);
  traceio::outcome<traceio::trace> read = traceio::read_trace("/proc/self/fd/" + std::to_string(ends[0]),
                                                                  traceio::sources::streams_too);
  ::close(ends[0]);
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("SACAUX", SEISMO_SOURCE_DIR "/traceio", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::memory_file file;
  const std::string path = file.fill(data, size);

  traceio::outcome<traceio::header> header = traceio::read_header(path);
  traceio::outcome<traceio::trace> trace = traceio::read_trace(path);
  // A file of checked size that gives its header gives its samples too.
  if (header.error() != trace.error() || (trace.ok() && *header != trace->header)) std::abort();

  if (size <= pipe_bytes) {
    traceio::outcome<traceio::trace> piped = read_through_pipe(data, size);
    if (piped.error() != trace.error() || (trace.ok() && !same(*trace, *piped))) std::abort();
  }

  static std::vector<float> samples(buffer_samples);
  int count = 0, nerr = 0;
  float begin = 0, interval = 0;
  traceio::rsac1(path, samples.data(), count, begin, interval, buffer_samples, nerr);
  if (nerr <= 0 && (count < 0 || count > buffer_samples)) std::abort();
  return 0;
}
