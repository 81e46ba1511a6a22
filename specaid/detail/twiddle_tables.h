#pragma once
// The twiddle factors of every stage of the radix-2 transform, kept so that
// a transform reads them instead of running the recurrence again. Each
// stage's values are those of the recurrence in double precision, rounded
// to single precision, so a butterfly that reads them does exactly the
// arithmetic of one that runs the recurrence.
#include <cstddef>
#include <memory>
#include <vector>

#include "specaid/specaid.h"

namespace specaid {

// Stage s (block length 2^(s+1)) has 2^s factors w_m, m = 0 .. 2^s - 1.
inline constexpr int max_stages = 30;

// Stages below this also come spread out for the vector butterflies.
inline constexpr int spread_stages = 14;

// A stage's factors of one sign as the butterflies multiply by them:
// real[2m] = real[2m + 1] = Re w_m, imag[2m] = -Im w_m, imag[2m + 1] = Im w_m.
struct spread_factors {
  const float* real = nullptr;
  const float* imag = nullptr;
};

// The first stages whose factors also come each repeated across a whole
// vector of 16 floats.
inline constexpr int repeated_stages = 4;

struct stage_twiddles {
  const cfloat* stage[max_stages] = {};
  // The factors of the exponent's sign itself, for s < spread_stages.
  spread_factors spread[spread_stages];
  // For s < repeated_stages, the spread factors of w_m repeated: the real
  // parts at repeated + 32 (2^s - 1 + m), the imaginary ones 16 floats on.
  const float* repeated = nullptr;
  // The tables hold the factors of the exponent sign +1 and the factors
  // wanted (sign -1) are their complex conjugates, except w_0, which is
  // (1, +0) for both signs. The sign -1 recurrence is run beside the +1
  // one to check that its rounded values are exactly those conjugates
  // before one table serves both signs; otherwise each sign gets its own
  // tables.
  bool conjugate = false;
};

// The factors of stages 0 .. log2_count - 1 for the exponent's sign.
// Tables are built once per stage and sign, under a lock, and live with
// the set of each size for the rest of the program; safe to call from
// several threads.
const stage_twiddles& twiddles_for(int log2_count, int sign);

// Storage of a table, written once without being cleared first; large
// tables are mapped with their pages already in place, which costs less
// than taking a fault on the first write to each.
struct table_release {
  std::size_t mapped_bytes = 0;
  void operator()(cfloat* table) const;
};
using table_pointer = std::unique_ptr<cfloat[], table_release>;

// One stage's factors of sign +1, and whether those of sign -1 are their
// conjugates (w_0 alike).
struct stage_table {
  int stage = 0;
  table_pointer factors;
  bool conjugates_match = false;
};

// The tables of the given stages built afresh, the recurrences of several
// stages run side by side; what twiddles_for keeps.
std::vector<stage_table> build_stage_tables(const std::vector<int>& stages);

// The sign -1 factors of one stage, for a stage whose factors are not the
// conjugates of the +1 ones.
table_pointer build_minus_table(int stage);

// The factors of one stage and sign one after another, the values its table
// holds (w_0 first), for a pass that runs the recurrence as it goes instead
// of keeping a table.
class stage_factors {
 public:
  stage_factors(int stage, int sign);
  // The next count factors into w.
  void next(cfloat* w, int count);

 private:
  double wr_ = 1.0;
  double wi_ = 0.0;
  double wpr_;
  double wpi_;
};

}  // namespace specaid
