/*
 * Splits a file into lines through a buffer refilled on demand. The unread bytes lie between
 * start_ and filled_; next looks there for a line feed and, finding none, has read_more move them
 * to the front and append more. Lines are views into the buffer, which that move or a resize
 * invalidates.
 */
#include "freeform/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "posixio/file_io.h"

namespace freeform {

line_reader::line_reader(std::size_t buffer_size) : buffer_(buffer_size < 1 ? 1 : buffer_size) {}

line_reader::~line_reader() {
  if (fd_ >= 0) ::close(fd_);
}

bool line_reader::open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd_ >= 0;
}

bool line_reader::read_more() {
  if (at_end_ || fd_ < 0) return false;
  const std::size_t unread = filled_ - start_;
  if (start_ > 0) std::memmove(buffer_.data(), buffer_.data() + start_, unread);
  start_ = 0;
  filled_ = unread;
  // Still full after the move: one unfinished line takes the whole buffer, and without growth
  // there would be no room to read into.
  if (filled_ == buffer_.size()) buffer_.resize(2 * buffer_.size());
  const std::size_t room = buffer_.size() - filled_;
  const long long n = posixio::read_fully(fd_, buffer_.data() + filled_, room);
  failed_ = n < 0;
  // read_fully stops short only at the end of the file.
  at_end_ = n < static_cast<long long>(room);
  if (n <= 0) return false;
  filled_ += static_cast<std::size_t>(n);
  return true;
}

bool line_reader::next(std::string_view& line) {
  std::size_t searched = start_;
  for (;;) {
    const char* from = buffer_.data() + searched;
    const void* feed = std::memchr(from, '\n', filled_ - searched);
    if (feed != nullptr) {
      const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.data());
      line = std::string_view(buffer_.data() + start_, end - start_);
      start_ = end + 1;
      break;
    }
    const std::size_t searched_part = filled_ - start_;
    if (read_more()) {
      // The unfinished line now starts at 0, and its first searched_part bytes are known to hold
      // no line feed.
      searched = searched_part;
      continue;
    }
    // After a failed read the partial line is withheld, not passed off as the last one.
    if (failed_ || start_ == filled_) return false;
    line = std::string_view(buffer_.data() + start_, filled_ - start_);
    start_ = filled_;
    break;
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

}  // namespace freeform
