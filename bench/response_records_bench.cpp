// Timing of the reading of evalresp's spectrum copy at the largest grid
// instcor asks for: 2^19 + 1 records of frequency, real and imaginary part,
// read from the file in one pass as the run reads it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/scratch_directory.h"
#include "bench/trace_files.h"
#include "freeform/line_reader.h"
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

// The copy in a scratch directory of its own for the run of the benchmark.
class copy_file {
 public:
  copy_file() : path_(dir_.file("SPECTRE.IU.COLA.00.BHZ")) {
    bench::write_bytes(path_, spectrum_copy(largest_grid));
  }
  const std::string& path() const { return path_; }

 private:
  bench::scratch_directory dir_{"response-records-bench"};
  std::string path_;
};

void BM_ResponseRecords(benchmark::State& state) {
  const copy_file copy;
  std::vector<specaid::cfloat> r(largest_grid);
  for (auto _ : state) {
    freeform::line_reader lines;
    if (!lines.open(copy.path())) {
      state.SkipWithError("cannot open the copy");
      return;
    }
    auto outcome = instcor::parse_response_records(lines, largest_grid, r.data());
    benchmark::DoNotOptimize(outcome);
    benchmark::DoNotOptimize(r.data());
  }
  state.SetItemsProcessed(state.iterations() * largest_grid);
}
BENCHMARK(BM_ResponseRecords)->Unit(benchmark::kMillisecond);

}  // namespace
