// The lines of a file read through a small buffer are the lines the
// grammar finds in the whole text, wherever the reads cut them.
#include "freeform/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "freeform/grammar.h"
#include "tests/support/test_support.h"

namespace {

// The reference for the reader. Testing the position before each line means that a final line feed
// starts no further line: "a\n" is one line, "\n\n" two, and an empty text none.
std::vector<std::string> lines_in_text(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) lines.emplace_back(freeform::next_line(text, pos));
  return lines;
}

std::vector<std::string> lines_read(const std::string& path, std::size_t buffer_size) {
  freeform::line_reader reader(buffer_size);
  EXPECT_TRUE(reader.open(path));
  std::vector<std::string> lines;
  // The reader hands out a view that owns no characters, so each line is copied into a string
  // before the next one is asked for.
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  // The loop ends in the same way at the end of the file and at a read error; this check tells the
  // two apart.
  EXPECT_FALSE(reader.failed());
  return lines;
}

TEST(LineReader, ReadsTheGrammarsLinesWhateverTheBufferSize) {
  // Longer than each of the small buffers below, so such a line cannot fit in one of them whole.
  const std::string long_line(300, 'x');
  const std::string texts[] = {
      "",          "a",           "a\n",          "\n",          "\n\n",
      "a b\r\n\nc", "a\r\nb\r\n",  "a\r",          "\r\n\r",      "1 2 3\n4 5 6",
      long_line + "\n" + long_line, "x\n" + long_line + "\r\ny\n",
  };
  testsupport::temp_dir dir;
  for (const std::string& text : texts) {
    testsupport::write_file(dir.file("lines"), text);
    // Small sizes let the cuts fall at awkward places: four characters of "a b\r\n\nc" end between
    // the carriage return and its line feed.
    for (std::size_t buffer_size = 1; buffer_size <= 12; ++buffer_size)
      EXPECT_EQ(lines_read(dir.file("lines"), buffer_size), lines_in_text(text))
          << text << " buffer " << buffer_size;
    EXPECT_EQ(lines_read(dir.file("lines"), 1 << 16), lines_in_text(text)) << text;
  }
}

TEST(LineReader, MissingFileDoesNotOpenAndADirectoryFailsToRead) {
  testsupport::temp_dir dir;
  freeform::line_reader missing;
  EXPECT_FALSE(missing.open(dir.file("missing")));

  freeform::line_reader directory;
  // A directory can be opened for reading, and the error appears at the first read. It must then
  // show as a failure, not as an empty file.
  ASSERT_TRUE(directory.open(dir.path()));
  std::string_view line;
  EXPECT_FALSE(directory.next(line));
  EXPECT_TRUE(directory.failed());
}

}  // namespace
