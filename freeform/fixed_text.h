#pragma once
// Text of a declared length, blank-padded: a longer value is cut, a shorter
// one filled with blanks. Names held this way are used without their
// trailing blanks.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace freeform {

// A blank-padded field or name without its trailing blanks: the form in
// which a name held that way is used and compared.
constexpr std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Header text as a listing shows it: some writers pad text fields with NULs
// instead of blanks, and neither kind of padding is part of the value.
constexpr std::string_view without_padding(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

template <std::size_t N>
class fixed_text {
 public:
  fixed_text() { chars_.fill(' '); }
  fixed_text(std::string_view value) { assign(value); }  // NOLINT: implicit on purpose
  fixed_text(const char* value) : fixed_text(std::string_view(value)) {}
  fixed_text(const std::string& value) : fixed_text(std::string_view(value)) {}

  void assign(std::string_view value) {
    chars_.fill(' ');
    std::copy_n(value.begin(), std::min(value.size(), N), chars_.begin());
  }

  static constexpr std::size_t size() { return N; }
  char& operator[](std::size_t i) { return chars_[i]; }
  char operator[](std::size_t i) const { return chars_[i]; }

  // All N characters, trailing blanks included.
  std::string_view view() const { return {chars_.data(), N}; }
  // Without trailing blanks: the form in which a file name is used.
  std::string_view trimmed() const { return without_trailing_blanks(view()); }
  std::string str() const { return std::string(view()); }

  bool operator==(const fixed_text&) const = default;

 private:
  std::array<char, N> chars_;
};

}  // namespace freeform
