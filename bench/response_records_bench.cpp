// Timing of the reading of evalresp's spectrum copy at the largest grid
// instcor asks for: 2^19 + 1 records of frequency, real and imaginary part,
// read from the file in one pass as the run reads it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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

// The copy in a file of its own for the run of the benchmark.
class copy_file {
 public:
  copy_file() : path_("/tmp/response-records-bench." + std::to_string(::getpid())) {
    std::ofstream(path_, std::ios::binary) << spectrum_copy(largest_grid);
  }
  ~copy_file() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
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
