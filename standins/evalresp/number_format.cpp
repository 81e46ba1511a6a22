#include "standins/evalresp/number_format.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// value / 10^k as one product with the double nearest 10^-k: two
// roundings of at most 2^-53 relative each; false when 10^-k is beyond the
// table.
bool scale_by_power_of_ten(double value, int k, double& scaled) {
  if (-k < least_power || -k > greatest_power) return false;
  scaled = value * powers_of_ten()[-k - least_power];
  return true;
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
  // About binary_exponent * log10(2), the decimal exponent or one below.
  const int estimate = (binary_exponent * 78913) >> 18;
  int k = estimate - (significant_digits - 1);
  double scaled = 0.0;
  if (!scale_by_power_of_ten(value, k, scaled)) return false;
  if (scaled >= beyond_nine_digits) {
    ++k;
    if (!scale_by_power_of_ten(value, k, scaled)) return false;
  } else if (scaled < smallest_nine_digits) {
    --k;
    if (!scale_by_power_of_ten(value, k, scaled)) return false;
  }
  // scaled < 2^30: truncation is the floor and the fraction is exact.
  const auto whole = static_cast<std::uint32_t>(scaled);
  const double fraction = scaled - whole;
  constexpr double doubt = 0x1p-20;
  if (fraction > 0.5 - doubt && fraction < 0.5 + doubt) return false;
  std::uint32_t rounded = fraction > 0.5 ? whole + 1 : whole;
  int exponent = k + significant_digits - 1;
  if (rounded == 1'000'000'000) {
    rounded = 100'000'000;
    ++exponent;
  }
  if (rounded < 100'000'000) return false;
  out = {rounded, exponent};
  return true;
}

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void write_nine_digits(std::uint32_t n, char* at) {
  at[8] = static_cast<char>('0' + n % 10);
  n /= 10;
  for (int i = 6; i >= 0; i -= 2) {
    const std::uint32_t pair = n % 100;
    n /= 100;
    at[i] = digit_pairs[2 * pair];
    at[i + 1] = digit_pairs[2 * pair + 1];
  }
}

// Characters in `digits` after trailing zeros are dropped, at least `keep`.
int significant_length(const char* digits, int length, int keep) {
  while (length > keep && digits[length - 1] == '0') --length;
  return length;
}

// Plain form for exponents -4 .. 8, otherwise d.ddd…e±XX.
char* write_decimal(char* at, const decimal& d) {
  char digits[significant_digits];
  write_nine_digits(d.digits, digits);
  const int x = d.exponent;
  if (x >= -4 && x < significant_digits) {
    if (x >= 0) {
      const int length = significant_length(digits, significant_digits, x + 1);
      for (int i = 0; i <= x; ++i) *at++ = digits[i];
      if (length > x + 1) {
        *at++ = '.';
        for (int i = x + 1; i < length; ++i) *at++ = digits[i];
      }
    } else {
      const int length = significant_length(digits, significant_digits, 1);
      *at++ = '0';
      *at++ = '.';
      for (int i = 0; i < -x - 1; ++i) *at++ = '0';
      for (int i = 0; i < length; ++i) *at++ = digits[i];
    }
    return at;
  }
  const int length = significant_length(digits, significant_digits, 1);
  *at++ = digits[0];
  if (length > 1) {
    *at++ = '.';
    for (int i = 1; i < length; ++i) *at++ = digits[i];
  }
  *at++ = 'e';
  *at++ = x < 0 ? '-' : '+';
  const int magnitude = x < 0 ? -x : x;
  if (magnitude >= 100) *at++ = static_cast<char>('0' + magnitude / 100);
  *at++ = digit_pairs[2 * (magnitude % 100)];
  *at++ = digit_pairs[2 * (magnitude % 100) + 1];
  return at;
}

}  // namespace

void append_number_text(std::string& out, double value) {
  char buffer[40];
  char* end = nullptr;
  decimal d{};
  if (std::isfinite(value) && value != 0.0 && nine_digits(std::fabs(value), d)) {
    char* at = buffer;
    if (std::signbit(value)) *at++ = '-';
    end = write_decimal(at, d);
  } else {
    end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significant_digits).ptr;
  }
  out.append(buffer, end);
}

}  // namespace standins::evalresp
