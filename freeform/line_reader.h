#pragma once
// The lines of a file in one pass, read through a buffer of the reader's
// own rather than held whole: for long record files such as evalresp's
// spectrum copy. The lines are those of grammar.h: a line ends at a line
// feed, a carriage return before it is dropped, a last line without a line
// feed counts and an empty file has none.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace freeform {

class line_reader {
 public:
  // The buffer grows beyond its first size only for a longer line.
  explicit line_reader(std::size_t buffer_size = 1 << 16);
  ~line_reader();
  line_reader(const line_reader&) = delete;
  line_reader& operator=(const line_reader&) = delete;

  // False when the file cannot be opened.
  bool open(const std::string& path);

  // The next line, valid until the next call; false at the end of the file
  // or when a read fails (failed() tells which).
  bool next(std::string_view& line);
  bool failed() const { return failed_; }

 private:
  // Moves the unread part to the front and reads more after it; false
  // when nothing more could be read.
  bool read_more();

  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t start_ = 0;   // first unread byte
  std::size_t filled_ = 0;  // end of the bytes read
  bool at_end_ = false;
  bool failed_ = false;
};

}  // namespace freeform
