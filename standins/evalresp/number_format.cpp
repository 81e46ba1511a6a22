#include "standins/evalresp/number_format.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace standins::evalresp {

namespace {

constexpr int significant_digits = 9;
constexpr double smallest_nine_digits = 1e8;
constexpr double beyond_nine_digits = 1e9;

// 10^-307 .. 10^308, each the double nearest to it (as the text "1eK"
// reads), made once.
constexpr int least_power = -307;
constexpr int greatest_power = 308;

const double* powers_of_ten() {
  static const auto table = [] {
    std::array<double, greatest_power - least_power + 1> powers{};
    for (int k = least_power; k <= greatest_power; ++k) {
      const std::string text = "1e" + std::to_string(k);
      std::from_chars(text.data(), text.data() + text.size(), powers[static_cast<std::size_t>(k - least_power)]);
    }
    return powers;
  }();
  return table.data();
}

struct decimal {
  std::uint32_t digits;  // 10^8 <= digits < 10^9
  int exponent;          // value = digits * 10^(exponent - 8), rounded
};

// The 9 significant digits of a positive normal value, correctly rounded,
// when two roundings of the scaling cannot have changed them: the scaled
// value is within 2^-22 of the true quotient (below 2^30, at most two
// roundings of 2^-53 relative), so only a fraction near one half is in
// doubt, and that is left to the general conversion.
bool nine_digits(double value, decimal& out) {
  const int binary_exponent = static_cast<int>((std::bit_cast<std::uint64_t>(value) >> 52) & 0x7ff) - 1023;
  if (binary_exponent == -1023) return false;  // subnormal
  // floor(binary_exponent * log10(2)): the decimal exponent or one below,
  // so one of the two scalings lands in [10^8, 10^9).
  const int estimate = (binary_exponent * 78913) >> 18;
  int k = estimate - (significant_digits - 1);
  if (-k - 1 < least_power || -k > greatest_power) return false;
  const double* power = powers_of_ten() + (-k - least_power);
  const bool over = value * power[0] >= beyond_nine_digits;
  const double scaled = value * power[-static_cast<int>(over)];
  k += over ? 1 : 0;
  if (scaled < smallest_nine_digits) return false;
  // scaled < 2^30: adding 2^52 rounds it to the nearest whole number,
  // which then fills the low bits; the rest is exact.
  constexpr double whole_number_bias = 0x1p52;
  const double biased = scaled + whole_number_bias;
  const double off = scaled - (biased - whole_number_bias);
  constexpr double doubt = 0x1p-20;
  if (std::fabs(off) > 0.5 - doubt) return false;
  std::uint32_t rounded = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(biased));
  int exponent = k + significant_digits - 1;
  if (rounded == 1'000'000'000) {
    rounded = 100'000'000;
    ++exponent;
  }
  out = {rounded, exponent};
  return true;
}

// The 8 digits of n < 10^8 as characters, the first in the lowest byte:
// the halves, quarters and single digits split in lanes side by side.
std::uint64_t eight_digit_characters(std::uint32_t n) {
  const std::uint64_t halves = n / 10000 | static_cast<std::uint64_t>(n % 10000) << 32;
  const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007F;
  const std::uint64_t quarters = ((halves - hundreds * 100) << 16) | hundreds;
  const std::uint64_t tens = ((quarters * 103) >> 10) & 0x000F000F000F000F;
  const std::uint64_t digits = ((quarters - tens * 10) << 8) | tens;
  return digits | 0x3030303030303030;
}

void store(char* at, std::uint64_t word) { std::memcpy(at, &word, sizeof word); }

// "0.000000" as a word, in memory order.
constexpr std::uint64_t zeros_after_point = 0x3030303030302e30;

// Plain form for exponents -4 .. 8, otherwise d.ddd…e±XX. The 9 digits
// are the leading one and a word of 8; trailing zeros are the word's
// highest zero bytes. Whole words are stored, the text's end is returned.
char* write_decimal(char* at, const decimal& d) {
  const std::uint32_t rest = d.digits % 100'000'000;
  const char leading = static_cast<char>('0' + d.digits / 100'000'000);
  const std::uint64_t digit_bytes = eight_digit_characters(rest);
  // Digits after the leading one, trailing zeros dropped: 0 .. 8.
  const int following = 8 - std::countl_zero(digit_bytes - 0x3030303030303030) / 8;
  const int x = d.exponent;
  if (x >= 0 && x < significant_digits) {
    // d..d[.d..d]: the 9 digits, then those after the point one place on.
    at[0] = leading;
    store(at + 1, digit_bytes);
    if (x < significant_digits - 1) store(at + x + 2, digit_bytes >> (8 * x));
    at[x + 1] = '.';
    return following > x ? at + following + 2 : at + x + 1;
  }
  if (x < 0 && x >= -4) {
    // 0.000d..d
    store(at, zeros_after_point);
    char* first = at + 1 - x;
    first[0] = leading;
    store(first + 1, digit_bytes);
    return first + 1 + following;
  }
  at[0] = leading;
  at[1] = '.';
  store(at + 2, digit_bytes);
  at += following > 0 ? following + 2 : 1;
  at[0] = 'e';
  at[1] = x < 0 ? '-' : '+';
  const int magnitude = x < 0 ? -x : x;
  if (magnitude >= 100) {
    at[2] = static_cast<char>('0' + magnitude / 100);
    ++at;
  }
  at[2] = static_cast<char>('0' + magnitude % 100 / 10);
  at[3] = static_cast<char>('0' + magnitude % 10);
  return at + 4;
}

}  // namespace

number_digits digits_of(double value) {
  decimal d{};
  if (std::isfinite(value) && value != 0.0 && nine_digits(std::fabs(value), d)) return {value, d.digits, d.exponent};
  return {value, 0, 0};
}

char* write_digits(char* at, const number_digits& n) {
  if (n.digits == 0)
    return std::to_chars(at, at + number_text_bound, n.value, std::chars_format::general, significant_digits).ptr;
  *at = '-';
  return write_decimal(at + (std::signbit(n.value) ? 1 : 0), {n.digits, n.exponent});
}

char* write_number_text(char* at, double value) { return write_digits(at, digits_of(value)); }

void append_number_text(std::string& out, double value) {
  char buffer[number_text_room];
  out.append(buffer, write_number_text(buffer, value));
}

}  // namespace standins::evalresp
