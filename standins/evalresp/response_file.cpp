/*
 * Takes a path to parsed channel epochs. read_response_file gets the whole text from
 * read_bounded_file, which settles whether the file may be read at all, then gives it to one of
 * two parsers. Parsers know only line numbers, so their errors are caught here and rethrown as
 * response_error with the path in front.
 */
#include "standins/evalresp/response_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "posixio/file_io.h"
#include "standins/evalresp/resp_parser.h"
#include "standins/evalresp/response_error.h"
#include "standins/evalresp/stationxml_reader.h"

namespace standins::evalresp {

namespace {

// Closes the descriptor on every way out, the throws below included.
struct open_file {
  int fd = -1;
  ~open_file() {
    if (fd >= 0) ::close(fd);
  }
};

std::string cannot_read(int error) { return std::string("cannot read the file: ") + std::strerror(error); }

}  // namespace

std::string read_bounded_file(const std::string& path, const read_limits& limits) {
  if (path.empty()) throw response_error("", "an empty response file name");
  // Not blocking on the open: a FIFO without a writer would hang here.
  open_file file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) throw response_error(path, cannot_read(errno));
  struct stat st;
  // Asks the open descriptor rather than the path, so the file checked is the file read.
  if (::fstat(file.fd, &st) != 0) throw response_error(path, cannot_read(errno));
  if (S_ISDIR(st.st_mode)) throw response_error(path, "cannot read the file (a directory)");
  if (!S_ISREG(st.st_mode)) throw response_error(path, "not a regular file");
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  // Comes before the buffer is allocated; a file of exactly max_bytes passes.
  if (size > limits.max_bytes)
    throw response_error(path, "the file has " + std::to_string(size) + " bytes, more than the " +
                                   std::to_string(limits.max_bytes) + " a response file may have");
  std::string text(static_cast<std::size_t>(size), '\0');
  const long long got = posixio::read_fully(file.fd, text.data(), text.size());
  if (got < 0) throw response_error(path, cannot_read(errno));
  // What a growing file gains after its size was taken is not read.
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::vector<channel_epoch> read_response_file(const std::string& path, bool stationxml,
                                              const read_limits& limits) {
  const std::string text = read_bounded_file(path, limits);
  try {
    // The flag can only force StationXML: when it is false, the content still decides.
    if (stationxml || looks_like_stationxml(text)) return parse_stationxml(text);
    return parse_resp(text);
  } catch (const resp_error& e) {
    throw response_error(path, "line " + std::to_string(e.line) + ": " + e.what());
  } catch (const stationxml_error& e) {
    throw response_error(path, "line " + std::to_string(e.line) + ": " + e.what());
  }
}

}  // namespace standins::evalresp
