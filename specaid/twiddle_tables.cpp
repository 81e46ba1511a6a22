#include "specaid/detail/twiddle_tables.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include <sys/mman.h>

namespace specaid {

namespace {

constexpr double two_pi = 6.28318530717959;

// The twiddle recurrence of a stage with `half` butterflies per block,
// one factor at a time.
struct recurrence {
  recurrence(int half, int sign) {
    const int block = 2 * half;
    const double theta = sign * two_pi / block;
    const double s = std::sin(0.5 * theta);
    wpr = -2.0 * s * s;
    wpi = std::sin(theta);
  }
  // One taken up where it was left.
  recurrence(double wr, double wi, double wpr, double wpi) : wr(wr), wi(wi), wpr(wpr), wpi(wpi) {}

  cfloat rounded() const { return cfloat(static_cast<float>(wr), static_cast<float>(wi)); }

  void step() {
    const double previous_wr = wr;
    wr = wr + wr * wpr - wi * wpi;
    wi = wi + wi * wpr + previous_wr * wpi;
  }

  double wr = 1.0;
  double wi = 0.0;
  double wpr;
  double wpi;
};

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
std::uint64_t bits(cfloat w) { return std::bit_cast<std::uint64_t>(w); }

constexpr std::size_t mapped_minimum_bytes = std::size_t{1} << 20;

table_pointer new_table(int count) {
  const std::size_t bytes = sizeof(cfloat) * static_cast<std::size_t>(count);
  if (bytes >= mapped_minimum_bytes) {
    void* storage = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (storage == MAP_FAILED) throw std::bad_alloc();
    return table_pointer(static_cast<cfloat*>(storage), table_release{bytes});
  }
  return table_pointer(static_cast<cfloat*>(::operator new[](bytes)));
}

// Whether the sign -1 recurrence of a stage starts from the exact
// negatives of the +1 one's sines. Then every product and sum of its
// imaginary part is the exact negative of the +1 one's (rounding to
// nearest is symmetric) and its real part is the same, so its factors are
// the conjugates of the +1 factors as long as no sum in the imaginary part
// comes out exactly zero, where the sign of the zero would not follow.
bool sines_mirrored(int half) {
  const recurrence plus(half, +1);
  const recurrence minus(half, -1);
  return bits(minus.wpr) == bits(plus.wpr) && bits(minus.wpi) == bits(-plus.wpi);
}

// One stage's table being written by the +1 recurrence, watching for an
// exact zero in the sums of the imaginary part (the first partial sum,
// +0 + +0 wpr from w_0 = (1, +0), is +0 for both signs).
struct stage_build {
  explicit stage_build(stage_table& into) : half(1 << into.stage), table(into.factors.get()), plus(half, +1) {}

  int remaining() const { return half - m; }

  void step() {
    table[m] = plus.rounded();
    if (m + 1 < half) {
      const double partial = plus.wi + plus.wi * plus.wpr;
      plus.step();
      zero_sum = zero_sum || (m > 0 && partial == 0.0) || plus.wi == 0.0;
    }
    ++m;
  }

  int half;
  cfloat* table;
  recurrence plus;
  int m = 0;
  bool zero_sum = false;
};

// Runs `steps` factors of two stages in one loop: the recurrences are
// independent, so each one's latency hides behind the other's.
void step_side_by_side(stage_build& a, stage_build& b, int steps) {
  stage_build x = a;
  stage_build y = b;
  for (int k = 0; k < steps; ++k) {
    x.step();
    y.step();
  }
  a = x;
  b = y;
}

// The -1 recurrence run in full against the table: for a stage where the
// shortcut above does not apply.
bool conjugates_in_table(const cfloat* plus_table, int half) {
  recurrence minus(half, -1);
  for (int m = 0; m < half; ++m) {
    const cfloat want = m == 0 ? plus_table[0] : std::conj(plus_table[m]);
    if (bits(minus.rounded()) != bits(want)) return false;
    minus.step();
  }
  return true;
}

void conclude(const stage_build& build, stage_table& into) {
  const bool mirrored = !build.zero_sum && sines_mirrored(build.half);
  into.conjugates_match = mirrored || conjugates_in_table(build.table, build.half);
}

void finish(stage_build& build, stage_table& into) {
  stage_build x = build;
  while (x.remaining() > 0) x.step();
  conclude(x, into);
}

// Two lanes take the stages largest first, a lane that finishes its stage
// taking the next, so that the largest stage runs beside all the smaller.
void build_all(std::vector<stage_table>& tables) {
  std::size_t next = 0;
  stage_table* into[2] = {};
  stage_build* lane[2] = {};
  alignas(stage_build) unsigned char space[2][sizeof(stage_build)];
  auto take = [&](int k) {
    into[k] = next < tables.size() ? &tables[next++] : nullptr;
    lane[k] = into[k] ? new (space[k]) stage_build(*into[k]) : nullptr;
  };
  take(0);
  take(1);
  while (lane[0] && lane[1]) {
    step_side_by_side(*lane[0], *lane[1], std::min(lane[0]->remaining(), lane[1]->remaining()));
    for (int k = 0; k < 2; ++k) {
      if (lane[k]->remaining() > 0) continue;
      conclude(*lane[k], *into[k]);
      take(k);
    }
  }
  for (int k = 0; k < 2; ++k) {
    while (lane[k]) {
      finish(*lane[k], *into[k]);
      take(k);
    }
  }
}

struct spread_table {
  std::vector<float> real;
  std::vector<float> imag;
};

struct table_store {
  std::mutex lock;
  // The factors of every size asked for, by sign (-1 then +1), published
  // once complete.
  stage_twiddles sets[2][max_stages + 1];
  std::atomic<const stage_twiddles*> ready[2][max_stages + 1] = {};
  table_pointer plus[max_stages];
  table_pointer minus[max_stages];
  bool conjugated[max_stages] = {};
  // By sign, -1 then +1.
  spread_table spread[2][spread_stages];
  std::vector<float> repeated[2];
};

table_store& store() {
  static table_store tables;
  return tables;
}

void build_missing(table_store& tables, int log2_count) {
  std::vector<int> missing;
  for (int s = log2_count - 1; s >= 0; --s)
    if (!tables.plus[s]) missing.push_back(s);
  if (missing.empty()) return;
  for (stage_table& built : build_stage_tables(missing)) {
    tables.plus[built.stage] = std::move(built.factors);
    tables.conjugated[built.stage] = built.conjugates_match;
  }
}

bool all_conjugated(const table_store& tables, int log2_count) {
  for (int s = 0; s < log2_count; ++s)
    if (!tables.conjugated[s]) return false;
  return true;
}

}  // namespace

void table_release::operator()(cfloat* table) const {
  if (mapped_bytes > 0)
    munmap(table, mapped_bytes);
  else
    ::operator delete[](table);
}

std::vector<stage_table> build_stage_tables(const std::vector<int>& stages) {
  std::vector<stage_table> tables(stages.size());
  for (std::size_t k = 0; k < stages.size(); ++k) {
    tables[k].stage = stages[k];
    tables[k].factors = new_table(1 << stages[k]);
  }
  build_all(tables);
  return tables;
}

table_pointer build_minus_table(int stage) {
  const int half = 1 << stage;
  table_pointer table = new_table(half);
  recurrence minus(half, -1);
  for (int m = 0; m < half; ++m) {
    table[m] = minus.rounded();
    minus.step();
  }
  return table;
}

stage_factors::stage_factors(int stage, int sign) {
  const recurrence start(1 << stage, sign);
  wpr_ = start.wpr;
  wpi_ = start.wpi;
}

void stage_factors::next(cfloat* w, int count) {
  recurrence r(wr_, wi_, wpr_, wpi_);
  for (int m = 0; m < count; ++m) {
    w[m] = r.rounded();
    r.step();
  }
  wr_ = r.wr;
  wi_ = r.wi;
}

namespace {

stage_twiddles tables_of_sign(table_store& tables, int log2_count, int sign) {
  stage_twiddles result;
  if (sign > 0 || all_conjugated(tables, log2_count)) {
    result.conjugate = sign < 0;
    for (int s = 0; s < log2_count; ++s) result.stage[s] = tables.plus[s].get();
    return result;
  }
  for (int s = 0; s < log2_count; ++s) {
    if (!tables.minus[s]) tables.minus[s] = build_minus_table(s);
    result.stage[s] = tables.minus[s].get();
  }
  return result;
}

// The factors as read, w_0 as it stands and the others conjugated when the
// table is of the other sign, spread out; the negations only flip signs.
void spread_out(const cfloat* table, int half, bool conjugate, spread_table& into) {
  into.real.resize(2 * static_cast<std::size_t>(half));
  into.imag.resize(2 * static_cast<std::size_t>(half));
  for (int m = 0; m < half; ++m) {
    const float wi = conjugate && m > 0 ? -table[m].imag() : table[m].imag();
    into.real[2 * m] = table[m].real();
    into.real[2 * m + 1] = table[m].real();
    into.imag[2 * m] = -wi;
    into.imag[2 * m + 1] = wi;
  }
}

void add_spread(table_store& tables, int log2_count, int sign, stage_twiddles& result) {
  spread_table* of_sign = tables.spread[sign > 0 ? 1 : 0];
  for (int s = 0; s < log2_count && s < spread_stages; ++s) {
    if (of_sign[s].real.empty()) spread_out(result.stage[s], 1 << s, result.conjugate, of_sign[s]);
    result.spread[s] = {of_sign[s].real.data(), of_sign[s].imag.data()};
  }
}

void add_repeated(table_store& tables, int log2_count, int sign, stage_twiddles& result) {
  if (log2_count < repeated_stages) return;
  std::vector<float>& repeated = tables.repeated[sign > 0 ? 1 : 0];
  if (repeated.empty()) {
    for (int s = 0; s < repeated_stages; ++s) {
      for (int m = 0; m < (1 << s); ++m) {
        for (const float* part : {result.spread[s].real, result.spread[s].imag})
          for (int k = 0; k < 8; ++k) repeated.insert(repeated.end(), part + 2 * m, part + 2 * m + 2);
      }
    }
  }
  result.repeated = repeated.data();
}

}  // namespace

const stage_twiddles& twiddles_for(int log2_count, int sign) {
  table_store& tables = store();
  const int by_sign = sign > 0 ? 1 : 0;
  std::atomic<const stage_twiddles*>& published = tables.ready[by_sign][log2_count];
  if (const stage_twiddles* ready = published.load(std::memory_order_acquire)) return *ready;
  std::lock_guard<std::mutex> guard(tables.lock);
  if (const stage_twiddles* ready = published.load(std::memory_order_relaxed)) return *ready;
  build_missing(tables, log2_count);
  stage_twiddles& result = tables.sets[by_sign][log2_count];
  result = tables_of_sign(tables, log2_count, sign);
  add_spread(tables, log2_count, sign, result);
  add_repeated(tables, log2_count, sign, result);
  published.store(&result, std::memory_order_release);
  return result;
}

}  // namespace specaid
