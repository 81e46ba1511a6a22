#include "freeform/plain_real.h"

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>

namespace freeform {

namespace {

constexpr int most_digits = 15;  // below 2^53: exact in a double
constexpr int largest_exact_power = 22;
constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::uint64_t whole_powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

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

// The digits that start a chunk of eight characters, read side by side on a
// little-endian machine: how many there are, and their value.
int leading_digits(const char* at, std::uint64_t& value) {
  std::uint64_t chunk;
  std::memcpy(&chunk, at, sizeof chunk);
  // Borrows and carries run towards later characters only, so the first
  // character that is not a digit is found, and those before it are kept.
  const std::uint64_t offsets = chunk - 0x3030303030303030;
  const std::uint64_t not_digits = (offsets | (offsets + 0x7676767676767676)) & 0x8080808080808080;
  const int count = not_digits == 0 ? 8 : std::countr_zero(not_digits) / 8;
  if (count == 0) return 0;
  // The digits moved up so that the first is the highest of eight; below
  // them stand zeros.
  std::uint64_t x = count == 8 ? offsets : offsets << (8 * (8 - count));
  x = x * 10 + (x >> 8);
  x = (((x & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
       (((x >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
      32;
  value = x;
  return count;
}

// A run of digits added to `digits`; the number of them.
[[gnu::always_inline]] inline int take_digits(const char*& at, const char* end, std::uint64_t& digits) {
  int taken = 0;
  while (std::endian::native == std::endian::little && end - at >= 8) {
    std::uint64_t value = 0;
    const int count = leading_digits(at, value);
    digits = digits * whole_powers[count] + value;
    taken += count;
    at += count;
    if (count < 8) return taken;
  }
  for (; at < end && is_digit(*at); ++at, ++taken) digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
  return taken;
}

}  // namespace

const char* parse_plain_real(const char* at, const char* end, float& value) {
  const bool negative = at < end && *at == '-';
  if (negative) ++at;
  // Leading zeros count too: a number beyond 15 digits is rare enough to be
  // left to the general conversion.
  std::uint64_t digits = 0;
  int count = take_digits(at, end, digits);
  int exponent = 0;
  if (at < end && *at == '.') {
    ++at;
    const int fraction = take_digits(at, end, digits);
    count += fraction;
    exponent = -fraction;
  }
  if (count == 0 || count > most_digits) return nullptr;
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
