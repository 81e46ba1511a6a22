#pragma once
// Terminal output in the three kinds of line the programs write:
//  - a prompt, written as it stands, flushed, cursor left on its line;
//  - a free-form line: one leading blank, text items at their full width one
//    after the other, each number set off from its neighbours by one blank;
//  - a plain line, written as it stands (no leading blank).
// Integers are plain decimal; 32-bit reals the shortest decimal that reads
// back to the same float, always with a decimal point or an exponent.
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

#include "freeform/fixed_text.h"

namespace freeform {

std::string format_int(long long value);
std::string format_real(float value);

namespace detail {
struct line_builder {
  std::string text = " ";
  bool last_was_number = false;
  bool empty = true;

  void add_text(std::string_view t) {
    if (last_was_number) text += ' ';
    text += t;
    last_was_number = false;
    empty = false;
  }
  void add_number(const std::string& n) {
    if (!empty) text += ' ';
    text += n;
    last_was_number = true;
    empty = false;
  }

  void add(std::string_view t) { add_text(t); }
  void add(const char* t) { add_text(t); }
  void add(const std::string& t) { add_text(t); }
  template <std::size_t N>
  void add(const fixed_text<N>& t) { add_text(t.view()); }
  void add(char c) { add_text(std::string_view(&c, 1)); }
  void add(int v) { add_number(format_int(v)); }
  void add(long v) { add_number(format_int(v)); }
  void add(long long v) { add_number(format_int(v)); }
  void add(float v) { add_number(format_real(v)); }
  void add(double) = delete;  // the programs' reals are 32-bit: convert explicitly
};
}  // namespace detail

// The free-form line made of the items, with its leading blank and a final
// newline. With no items: a line holding a single blank.
template <typename... Items>
std::string format_line(const Items&... items) {
  detail::line_builder b;
  (b.add(items), ...);
  b.text += '\n';
  return b.text;
}

// Writes to standard output, flushing each time, so that the output of a
// program started afterwards never overtakes ours.
void write_out(std::string_view text);

template <typename... Items>
void say(const Items&... items) {
  write_out(format_line(items...));
}

// A prompt: written character for character, the cursor stays on its line.
void prompt(std::string_view text);
// A line written as it stands, with no leading blank.
void put_line(std::string_view text);

}  // namespace freeform
