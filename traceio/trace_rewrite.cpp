/*
 * Reads a trace from a locked file and writes its replacement under the same name. Construction
 * reads the header only; read_rest then takes the sections and the bytes after them, and must
 * succeed before write has samples to send. The first failure stays in error_, and file_ is kept
 * beyond the reading because it holds the lock.
 */
#include "traceio/trace_rewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include "freeform/fixed_text.h"
#include "traceio/errors.h"
#include "traceio/detail/trace_reader.h"

namespace traceio {
namespace {

int lock_error(int error) {
  // Any other failure, including a missing descriptor without an error number, becomes
  // err_no_such_file.
  return error == posixio::not_a_regular_file ? err_not_regular : err_no_such_file;
}

// Everything from the descriptor's position to the end of the file.
int read_to_end(int fd, std::string& into) {
  char chunk[65536];
  into.clear();
  for (;;) {
    const long long got = posixio::read_fully(fd, chunk, sizeof chunk);
    if (got < 0) return err_no_such_file;
    into.append(chunk, static_cast<std::size_t>(got));
    // read_fully comes up short only at the end of the file. A tail of exactly 65536 bytes takes a
    // second read, which gets 0.
    if (got < static_cast<long long>(sizeof chunk)) return 0;
  }
}

}  // namespace

trace_rewrite::trace_rewrite(std::string_view path)
    : path_(freeform::without_trailing_blanks(path)) {
  read_header(file_.open(path_));
}

trace_rewrite::trace_rewrite(std::string_view path, posixio::locked_file file, int open_error)
    : path_(freeform::without_trailing_blanks(path)), file_(std::move(file)) {
  read_header(open_error);
}

void trace_rewrite::read_header(int open_error) {
  if (open_error != 0 || file_.fd() < 0) {
    error_ = lock_error(open_error);
    return;
  }
  opened_ = std::make_unique<detail::opened_trace>();
  error_ = detail::open_trace_from(file_.fd(), *opened_);
  if (error_ == 0) trace_.header = opened_->header;
}

// Defaulted here, where detail::opened_trace is a complete type, as deleting the one opened_ owns
// requires.
trace_rewrite::~trace_rewrite() = default;
trace_rewrite::trace_rewrite(trace_rewrite&&) noexcept = default;
trace_rewrite& trace_rewrite::operator=(trace_rewrite&&) noexcept = default;

int trace_rewrite::read_rest() {
  // opened_ is gone after the first call, so a second one reads nothing and returns the first
  // result.
  if (error_ != 0 || !opened_) return error_;
  detail::opened_trace& file = *opened_;
  int nerr = 0;
  {
    const auto count = static_cast<std::size_t>(file.header.integer(field::NPTS));
    nerr = detail::read_section(file, trace_.samples, count);
    if (nerr == 0 && data_sections(trace_.header) == 2)
      nerr = detail::read_section(file, trace_.second, count);
    // The tail begins where the last section ends, so this read must follow the others.
    if (nerr == 0) nerr = read_to_end(file.fd, tail_);
    trace_.order = file.swapped ? byte_order::swapped : byte_order::machine;
  }
  opened_.reset();  // the lock stays with file_
  // The file is read whole and about to be replaced: its pages in the
  // cache can go now, for the new file's to take their place.
  if (nerr == 0) ::posix_fadvise(file_.fd(), 0, 0, POSIX_FADV_DONTNEED);
  error_ = nerr;
  return nerr;
}

// The samples in memory are in machine order; the order passed on decides whether they are swapped
// on the way out. keep_order::file uses the one read_rest recorded.
trace_write trace_rewrite::write(const traceio::header& h, posixio::replace_mode mode,
                                 keep_order order, posixio::data_sync sync) const {
  return trace_write(path_, h, trace_.samples, trace_.second, mode,
                     order == keep_order::file ? trace_.order : byte_order::machine, tail_, sync);
}

}  // namespace traceio
