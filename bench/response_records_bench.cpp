// Timing of the reading of evalresp's spectrum copy at the largest grid
// instcor asks for: 2^19 + 1 records of frequency, real and imaginary part.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "instcor/response_retrieval.h"

namespace {

constexpr int largest_grid = (1 << 19) + 1;

// Records in the layout the response evaluator writes: nine significant
// digits, blanks between the numbers.
std::string spectrum_copy(int count) {
  std::string text;
  char line[96];
  for (int k = 0; k < count; ++k) {
    const double f = 5.0 * k / (count - 1);
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", f, -6.3e5 * std::cos(f), 3.4e4 * std::sin(f));
    text += line;
  }
  return text;
}

void BM_ResponseRecords(benchmark::State& state) {
  const std::string text = spectrum_copy(largest_grid);
  std::vector<specaid::cfloat> r(largest_grid);
  for (auto _ : state) {
    auto outcome = instcor::parse_response_records(text, largest_grid, r.data());
    benchmark::DoNotOptimize(outcome);
    benchmark::DoNotOptimize(r.data());
  }
  state.SetItemsProcessed(state.iterations() * largest_grid);
}
BENCHMARK(BM_ResponseRecords)->Unit(benchmark::kMillisecond);

}  // namespace
