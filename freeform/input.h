#pragma once
// Free-form input: numbers in the grammar of freeform/grammar.h, possibly
// over several lines; once a read has all its values the rest of its last
// line is discarded. Text answers are the first N characters of one line,
// blank-padded.
//
// Standard input is read one byte at a time and never ahead of the line
// being answered: programs started by instcor read the rest of the same
// standard input, so a scripted run hands them exactly what follows.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "freeform/fixed_text.h"

namespace freeform {

enum class read_status { ok, end_of_input, bad_value };

// Reads values free-form from a source of lines.
class value_reader {
 public:
  // next_line fills its argument with the next line (without the line end)
  // and returns false at the end of the input.
  explicit value_reader(std::function<bool(std::string&)> next_line);

  read_status read_int(int& value);
  read_status read_real(float& value);
  // Discards what is left of the current line.
  void end_read();
  // Reads one whole line (what is left of the current one is dropped first).
  bool read_line(std::string& line);

  // The item that failed to read as the value asked for.
  const std::string& bad_item() const { return bad_item_; }

 private:
  bool next_item(std::string& item);
  template <typename T>
  read_status read_value(T& value, bool (*parse)(std::string_view, T&));

  std::function<bool(std::string&)> next_line_;
  std::string line_;
  std::size_t pos_ = 0;
  bool have_line_ = false;
  std::string bad_item_;
};

// A value_reader over a whole text, one line after the other.
value_reader text_reader(std::string text);

// Standard input as the dialogue reads it. On a value that is not the
// number asked for, or at the end of the input, these end the run with a
// one-line message on the error stream naming `what`, and exit status 2.
int ask_int(std::string_view what);
float ask_real(std::string_view what);
void ask_reals(float* values, int count, std::string_view what);
// The first N characters of one line, blank-padded.
std::string ask_line(std::string_view what);
template <std::size_t N>
fixed_text<N> ask_text(std::string_view what) {
  return fixed_text<N>(ask_line(what));
}

}  // namespace freeform
