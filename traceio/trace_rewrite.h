#pragma once
// A trace file rewritten in place (epistamp, tracehdr -c): opened and
// locked for the whole read-modify-write, so that two rewriters of one
// file take turns and neither loses the other's change; read whole,
// including any bytes after its data sections, which the new file keeps.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "posixio/locked_file.h"
#include "posixio/replacement.h"
#include "traceio/trace.h"

namespace traceio {

namespace detail {
struct opened_trace;
}

class trace_rewrite {
 public:
  // Opens and locks the file (waiting for another rewriter) and reads its
  // header. error(): 0, 108 (cannot be opened or read), 1383 (not a
  // regular file), or an error of read_header.
  explicit trace_rewrite(std::string_view path);
  // The same for a file the caller has opened and locked already (a
  // program that locks several files takes their locks in one order, so
  // that two such programs never wait for each other); open_error is what
  // its open gave.
  trace_rewrite(std::string_view path, posixio::locked_file file, int open_error);
  ~trace_rewrite();
  trace_rewrite(trace_rewrite&&) noexcept;
  trace_rewrite& operator=(trace_rewrite&&) noexcept;

  int error() const { return error_; }
  const traceio::header& header() const { return trace_.header; }
  // Reads the data sections and what follows them: 0 or the error of
  // read_trace. The trace then holds header, sections and byte order.
  int read_rest();
  traceio::trace& trace() { return trace_; }
  const traceio::trace& trace() const { return trace_; }
  // Bytes after the data sections.
  std::size_t tail_size() const { return tail_.size(); }

  // The new file with header h, the trace's sections and the tail (as it
  // was, byte for byte), written and synced; the caller commits it while
  // this rewrite (and so the lock) lives. The numbers go out in the file's
  // own byte order, or the machine's.
  enum class keep_order { file, machine };
  // The file read, still locked, for a caller that keeps it (and so the
  // file it names) until the new file's rename is on disk.
  posixio::locked_file take_file() { return std::move(file_); }
  trace_write write(const traceio::header& h, posixio::replace_mode mode,
                    keep_order order = keep_order::file,
                    posixio::data_sync sync = posixio::data_sync::at_once) const;

 private:
  std::string path_;
  posixio::locked_file file_;
  std::unique_ptr<detail::opened_trace> opened_;  // positioned after the header
  void read_header(int open_error);
  traceio::trace trace_;
  std::string tail_;
  int error_ = 0;
};

}  // namespace traceio
