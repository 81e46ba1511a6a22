#include "freeform/plain_real.h"

#include <bit>
#include <cfloat>
#include <cstdint>

namespace freeform {

namespace {

constexpr int most_digits = 15;  // below 2^53: exact in a double
constexpr int largest_exact_power = 22;
constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The double nearest to digits * 10^exponent is one correctly rounded
// operation on exact operands. Rounding it to a float gives the float
// nearest to the decimal unless it lies exactly halfway between two
// floats: the decimal could then lie on either side.
bool nearest_float(std::uint64_t digits, int exponent, float& value) {
  if (exponent > largest_exact_power || exponent < -largest_exact_power) return false;
  const double d = exponent >= 0 ? static_cast<double>(digits) * exact_powers[exponent]
                                 : static_cast<double>(digits) / exact_powers[-exponent];
  if (d < FLT_MIN || d > FLT_MAX) return false;
  constexpr std::uint64_t below_float = (std::uint64_t{1} << 29) - 1;  // mantissa bits a float drops
  constexpr std::uint64_t halfway = std::uint64_t{1} << 28;
  if ((std::bit_cast<std::uint64_t>(d) & below_float) == halfway) return false;
  value = static_cast<float>(d);
  return true;
}

}  // namespace

const char* parse_plain_real(const char* at, const char* end, float& value) {
  const bool negative = at < end && *at == '-';
  if (negative) ++at;
  std::uint64_t digits = 0;
  int significant = 0, exponent = 0;
  bool any_digit = false;
  auto take_digits = [&](bool after_point) {
    for (; at < end && is_digit(*at); ++at) {
      any_digit = true;
      if (after_point) --exponent;
      if (significant == 0 && *at == '0') continue;
      digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
      ++significant;
    }
  };
  take_digits(false);
  if (at < end && *at == '.') {
    ++at;
    take_digits(true);
  }
  if (!any_digit || significant > most_digits) return nullptr;
  if (at < end && (*at == 'e' || *at == 'E')) {
    ++at;
    const bool down = at < end && *at == '-';
    if (at < end && (*at == '-' || *at == '+')) ++at;
    int power = 0, power_digits = 0;
    for (; at < end && is_digit(*at); ++at, ++power_digits) {
      if (power_digits == 4) return nullptr;
      power = power * 10 + (*at - '0');
    }
    if (power_digits == 0) return nullptr;
    exponent += down ? -power : power;
  }
  float magnitude = 0.0f;
  if (digits != 0 && !nearest_float(digits, exponent, magnitude)) return nullptr;
  value = negative ? -magnitude : magnitude;
  return at;
}

}  // namespace freeform
