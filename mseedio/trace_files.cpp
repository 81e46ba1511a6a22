/*
 * Looks at the first bytes of a path to choose between the miniSEED and the SAC reader, and puts
 * either result into one trace_file. The chosen reader is given the path, not the descriptor the
 * look was made with.
 */
#include "mseedio/trace_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "freeform/fixed_text.h"

namespace mseedio {
namespace {

// Enough for a record whose length is found only from the header of the
// record after it, up to records of 8192 bytes.
constexpr std::size_t looked_at = 8192 + 64;

}  // namespace

bool is_miniseed_file(std::string_view path) {
  const std::string name(freeform::without_trailing_blanks(path));
  // O_NONBLOCK keeps the open of a FIFO without a writer from waiting; the S_ISREG test then
  // leaves got at -1.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  std::string first(looked_at, '\0');
  ssize_t got = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    got = ::pread(fd, first.data(), first.size(), 0);
  ::close(fd);
  if (got <= 0) return false;
  first.resize(static_cast<std::size_t>(got));
  return is_miniseed(first);
}

trace_file read_trace_file(std::string_view path) {
  trace_file file;
  if (is_miniseed_file(path)) {
    miniseed_file m = read_traces(path);
    file.format = trace_format::miniseed;
    file.error = m.error;
    file.failure = std::move(m.failure);
    file.traces = std::move(m.channels);
    return file;
  }
  traceio::outcome<traceio::trace> t = traceio::read_trace(path);
  if (!t.ok()) {
    file.error = t.error();
    return file;
  }
  // Taken before the push_back, which moves the trace out of t.
  channel_id id = id_of(t->header);
  file.traces.push_back({std::move(id), std::move(*t), {}});
  return file;
}

}  // namespace mseedio
