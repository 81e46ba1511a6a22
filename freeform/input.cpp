/*
 * Hands out numbers and whole lines from a source of lines, either standard input or a text in
 * memory. A value_reader keeps the current line and a position in it, so successive reads take
 * successive items and go on to further lines as needed. The ask functions share one reader over
 * standard input; a failed read goes to answer_error, which ends the run through input_error.
 */
#include "freeform/input.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "freeform/grammar.h"
#include "freeform/stop.h"

namespace freeform {

namespace {

// Reads one line of standard input a byte at a time, so that nothing past
// the line end is taken from a pipe that a later program reads too.
bool stdin_line(std::string& line) {
  line.clear();
  char c;
  bool got_any = false;
  for (;;) {
    ssize_t n = ::read(0, &c, 1);
    // A signal that interrupts the read is not the end of the input, so the read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got_any = true;
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // True for an empty line, whose line feed was read, and for a last line without one.
  return got_any;
}

value_reader& stdin_reader() {
  // One reader for every question, so answer_error finds the bad item in the reader that failed.
  static value_reader reader(stdin_line);
  return reader;
}

[[noreturn]] void answer_error(read_status status, std::string_view expected, std::string_view what) {
  std::string message = "input error: ";
  message += status == read_status::end_of_input ? "end of input, expected " : "expected ";
  message += expected;
  if (!what.empty()) message += " (" + std::string(what) + ")";
  if (status == read_status::bad_value) message += ", found \"" + stdin_reader().bad_item() + "\"";
  input_error(message);
}

}  // namespace

value_reader::value_reader(std::function<bool(std::string&)> next_line)
    : next_line_(std::move(next_line)) {}

bool value_reader::next_item(std::string& item) {
  for (;;) {
    if (!have_line_) {
      if (!next_line_(line_)) return false;
      have_line_ = true;
      pos_ = 0;
    }
    // Qualified, because the member of the same name hides the grammar's function.
    const std::string_view found = freeform::next_item(line_, pos_);
    if (!found.empty()) {
      item.assign(found);
      return true;
    }
    // Nothing but separators was left, so the loop fetches another line: blank lines are skipped.
    have_line_ = false;
  }
}

template <typename T>
read_status value_reader::read_value(T& value, bool (*parse)(std::string_view, T&)) {
  std::string item;
  if (!next_item(item)) return read_status::end_of_input;
  if (!parse(item, value)) {
    bad_item_ = item;
    return read_status::bad_value;
  }
  return read_status::ok;
}

read_status value_reader::read_int(int& value) { return read_value(value, parse_int); }

read_status value_reader::read_real(float& value) { return read_value(value, parse_real); }

void value_reader::end_read() { have_line_ = false; }

bool value_reader::read_line(std::string& line) {
  have_line_ = false;
  return next_line_(line);
}

value_reader text_reader(std::string text) {
  // std::function needs a copyable callable; through the shared pointers its copies keep one text
  // and one position.
  auto content = std::make_shared<std::string>(std::move(text));
  auto pos = std::make_shared<std::size_t>(0);
  return value_reader([content, pos](std::string& line) {
    // "a\n" leaves the position at 2, the size of the text, so no empty line follows "a".
    if (*pos >= content->size()) return false;
    line.assign(next_line(*content, *pos));
    return true;
  });
}

int ask_int(std::string_view what) {
  int value = 0;
  read_status s = stdin_reader().read_int(value);
  if (s != read_status::ok) answer_error(s, "an integer", what);
  stdin_reader().end_read();
  return value;
}

float ask_real(std::string_view what) {
  float value = 0;
  ask_reals(&value, 1, what);
  return value;
}

void ask_reals(float* values, int count, std::string_view what) {
  for (int i = 0; i < count; ++i) {
    read_status s = stdin_reader().read_real(values[i]);
    if (s != read_status::ok) answer_error(s, count == 1 ? "a real number" : "real numbers", what);
  }
  // Asked for three reals, the lines "1 2" and "3 4" give 1, 2 and 3, and the 4 is dropped here.
  stdin_reader().end_read();
}

std::string ask_line(std::string_view what) {
  std::string line;
  if (!stdin_reader().read_line(line)) answer_error(read_status::end_of_input, "a line", what);
  return line;
}

}  // namespace freeform
