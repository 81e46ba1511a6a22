#include "specaid/detail/twiddle_tables.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

namespace specaid {

namespace {

constexpr double two_pi = 6.28318530717959;

// Runs the twiddle recurrence of the stage with `half` butterflies per
// block and hands each rounded factor w_m, m = 0 .. half - 1, to `take`.
template <typename Take>
void run_recurrence(int half, int sign, Take take) {
  const int block = 2 * half;
  const double theta = sign * two_pi / block;
  const double s = std::sin(0.5 * theta);
  const double wpr = -2.0 * s * s;
  const double wpi = std::sin(theta);
  double wr = 1.0;
  double wi = 0.0;
  for (int m = 0; m < half; ++m) {
    take(m, cfloat(static_cast<float>(wr), static_cast<float>(wi)));
    const double previous_wr = wr;
    wr = wr + wr * wpr - wi * wpi;
    wi = wi + wi * wpr + previous_wr * wpi;
  }
}

std::unique_ptr<cfloat[]> build_stage(int half, int sign) {
  auto table = std::make_unique<cfloat[]>(static_cast<std::size_t>(half));
  run_recurrence(half, sign, [&](int m, cfloat w) { table[m] = w; });
  return table;
}

std::uint64_t bits(cfloat w) { return std::bit_cast<std::uint64_t>(w); }

// True when every factor of sign -1 but w_0 is bit for bit the conjugate
// of the sign +1 factor in the table, and w_0 is the same in both.
bool conjugates_match(const cfloat* plus_table, int half) {
  bool match = true;
  run_recurrence(half, -1, [&](int m, cfloat w) {
    const cfloat want = m == 0 ? plus_table[0] : std::conj(plus_table[m]);
    match = match && bits(w) == bits(want);
  });
  return match;
}

struct table_store {
  std::mutex lock;
  std::unique_ptr<cfloat[]> plus[max_stages];
  std::unique_ptr<cfloat[]> minus[max_stages];
  bool checked[max_stages] = {};
  bool conjugated[max_stages] = {};
};

table_store& store() {
  static table_store tables;
  return tables;
}

const cfloat* stage_table(table_store& tables, int s, int sign) {
  std::unique_ptr<cfloat[]>& slot = sign > 0 ? tables.plus[s] : tables.minus[s];
  if (!slot) slot = build_stage(1 << s, sign);
  return slot.get();
}

bool all_conjugated(table_store& tables, int log2_count) {
  for (int s = 0; s < log2_count; ++s) {
    if (!tables.checked[s]) {
      tables.conjugated[s] = conjugates_match(stage_table(tables, s, +1), 1 << s);
      tables.checked[s] = true;
    }
    if (!tables.conjugated[s]) return false;
  }
  return true;
}

}  // namespace

stage_twiddles twiddles_for(int log2_count, int sign) {
  table_store& tables = store();
  std::lock_guard<std::mutex> guard(tables.lock);
  stage_twiddles result;
  int table_sign = sign;
  if (sign < 0 && all_conjugated(tables, log2_count)) {
    table_sign = +1;
    result.conjugate = true;
  }
  for (int s = 0; s < log2_count; ++s) result.stage[s] = stage_table(tables, s, table_sign);
  return result;
}

}  // namespace specaid
