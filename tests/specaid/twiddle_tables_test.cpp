// The twiddle tables against the recurrence of the reference routine, bit
// for bit: the factors each stage of the fast transform reads, for every
// size from 2^0 to 2^24 and both signs, as cached, and as built afresh with
// the stages running side by side in different combinations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "specaid/detail/twiddle_tables.h"

namespace {

using specaid::cfloat;

// The rounded factors of the stage with `half` butterflies per block, as
// the reference routine runs its recurrence.
std::vector<cfloat> reference_factors(int half, int sign) {
  const double theta = sign * 6.28318530717959 / (2 * half);
  const double s = std::sin(0.5 * theta);
  const double wpr = -2.0 * s * s;
  const double wpi = std::sin(theta);
  double wr = 1.0;
  double wi = 0.0;
  std::vector<cfloat> factors;
  for (int m = 0; m < half; ++m) {
    factors.push_back(cfloat(static_cast<float>(wr), static_cast<float>(wi)));
    const double previous_wr = wr;
    wr = wr + wr * wpr - wi * wpi;
    wi = wi + wi * wpr + previous_wr * wpi;
  }
  return factors;
}

// The factors a butterfly takes from the tables: w_0 as it stands, the
// others conjugated when the tables of the other sign serve.
std::vector<cfloat> factors_read(const specaid::stage_twiddles& tw, int s) {
  const int half = 1 << s;
  std::vector<cfloat> factors(tw.stage[s], tw.stage[s] + half);
  if (tw.conjugate)
    for (int m = 1; m < half; ++m) factors[m] = std::conj(factors[m]);
  return factors;
}

bool same_bits(const std::vector<cfloat>& a, const std::vector<cfloat>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(cfloat) * a.size()) == 0;
}

constexpr int largest_log2 = 24;

// Sizes asked for in increasing order, so that each adds one stage to
// those already kept, then all at once in a fresh order.
TEST(TwiddleTables, EveryStageOfEverySizeEqualsTheRecurrence) {
  for (int sign : {-1, +1})
    for (int log2_count = 0; log2_count <= largest_log2; ++log2_count) specaid::twiddles_for(log2_count, sign);
  for (int sign : {-1, +1}) {
    for (int s = 0; s < largest_log2; ++s) {
      const std::vector<cfloat> want = reference_factors(1 << s, sign);
      for (int log2_count = s + 1; log2_count <= largest_log2; ++log2_count)
        EXPECT_TRUE(same_bits(factors_read(specaid::twiddles_for(log2_count, sign), s), want))
            << "2^" << log2_count << ", sign " << sign << ", stage " << s;
    }
  }
}

TEST(TwiddleTables, StagesBuiltSideBySideEqualTheRecurrence) {
  const std::vector<std::vector<int>> combinations = {
      {0}, {1, 0}, {6}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {12, 3}, {4, 11}, {20, 19, 2}};
  for (const std::vector<int>& stages : combinations) {
    const std::vector<specaid::stage_table> tables = specaid::build_stage_tables(stages);
    ASSERT_EQ(tables.size(), stages.size());
    for (const specaid::stage_table& table : tables) {
      SCOPED_TRACE(testing::Message() << "stage " << table.stage);
      const int half = 1 << table.stage;
      const std::vector<cfloat> built(table.factors.get(), table.factors.get() + half);
      EXPECT_TRUE(same_bits(built, reference_factors(half, +1)));
      std::vector<cfloat> conjugates = built;
      for (int m = 1; m < half; ++m) conjugates[m] = std::conj(conjugates[m]);
      EXPECT_EQ(table.conjugates_match, same_bits(conjugates, reference_factors(half, -1)));
      const specaid::table_pointer minus = specaid::build_minus_table(table.stage);
      EXPECT_TRUE(same_bits(std::vector<cfloat>(minus.get(), minus.get() + half), reference_factors(half, -1)));
    }
  }
}

// Threads asking at once for tables not built yet all get the same ones
// (each test runs in a process of its own).
TEST(TwiddleTables, ThreadsShareOneBuild) {
  constexpr int threads = 4;
  const int log2_count = 20;
  specaid::stage_twiddles seen[threads];
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t)
    running.emplace_back([&seen, t, log2_count] { seen[t] = specaid::twiddles_for(log2_count, t % 2 ? +1 : -1); });
  for (std::thread& thread : running) thread.join();
  for (int t = 2; t < threads; ++t)
    for (int s = 0; s < log2_count; ++s) EXPECT_EQ(seen[t].stage[s], seen[t % 2].stage[s]) << "thread " << t;
}

}  // namespace
