// The transform at 2^10 .. 2^24 points, on arrays aligned as FFTW's are:
// the real-trace `fft` (forward and
// inverse), the fast `four1` it runs and the reference routine, the build
// of the twiddle tables for 2^24, and, when built with FFTW, FFTW's
// single-precision complex and real-input transforms of the same lengths,
// planned with FFTW_MEASURE, and its complex transform planned with
// FFTW_PATIENT at every power of two from 2^10 to 2^24. Every benchmark is
// repeated and the medians are compared at the end.
//
// FFTW's patient plans take minutes at the largest sizes: they are kept as
// wisdom in a scratch file ("fft_bench.wisdom" in the working directory, or
// the file named by FFT_BENCH_WISDOM) that later runs start from, and the
// planning of each size is limited to patient_plan_seconds (or the seconds
// given in FFT_BENCH_PLAN_SECONDS).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "specaid/detail/four1_reference.h"
#include "specaid/specaid.h"
#include "specaid/detail/twiddle_tables.h"

#ifdef FFT_BENCH_WITH_FFTW
#include <fftw3.h>
#endif

namespace {

constexpr int capacity = 1 << 24;
constexpr int repetitions = 15;
constexpr int sweep_repetitions = 7;
constexpr int smallest_log2 = 10;
constexpr int largest_log2 = 24;
constexpr double patient_plan_seconds = 300.0;

// Arrays on 64-byte boundaries, as fftwf_malloc gives FFTW's: a 512-bit
// vector then never straddles two cache lines.
template <typename T>
struct line_aligned {
  using value_type = T;
  static constexpr std::align_val_t alignment{64};
  line_aligned() = default;
  template <typename U>
  line_aligned(const line_aligned<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), alignment)); }
  void deallocate(T* p, std::size_t) { ::operator delete(p, alignment); }
  bool operator==(const line_aligned&) const = default;
};

template <typename T>
using aligned_vector = std::vector<T, line_aligned<T>>;

// Arrays for the largest size asked for so far.
struct transform_arrays {
  aligned_vector<float> trace;
  aligned_vector<specaid::cfloat> spectrum;
  aligned_vector<specaid::cfloat> work;
  aligned_vector<specaid::cfloat> values;

  void fit(int n) {
    if (static_cast<int>(trace.size()) >= n) return;
    trace.resize(n);
    spectrum.resize(n);
    work.resize(n);
    values.resize(n);
  }
};

transform_arrays& arrays(int n) {
  static transform_arrays a;
  a.fit(n);
  return a;
}

float sample(int j) { return std::sin(0.01f * j) + 0.1f * std::cos(0.37f * j); }

void fill_trace(aligned_vector<float>& trace, int n) {
  for (int j = 0; j < n; ++j) trace[j] = sample(j);
}

void forward(transform_arrays& a, int n) {
  int len = n, nspec = 0, direction = -1, cmplt = 1;
  float dt = 0.01f, df = 0.0f;
  specaid::fft(capacity, a.trace.data(), len, dt, direction, a.spectrum.data(), nspec, df, cmplt,
               a.work.data());
}

void BM_fft_forward(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  transform_arrays& a = arrays(n);
  fill_trace(a.trace, n);
  for (auto _ : state) {
    forward(a, n);
    benchmark::DoNotOptimize(a.spectrum.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_fft_inverse(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  transform_arrays& a = arrays(n);
  fill_trace(a.trace, n);
  forward(a, n);
  for (auto _ : state) {
    int nspec = n, direction = +1, cmplt = 1, len = 0;
    float df = 1.0f / (static_cast<float>(n) * 0.01f), dt = 0.0f;
    specaid::fft(capacity, a.trace.data(), len, dt, direction, a.spectrum.data(), nspec, df,
                 cmplt, a.work.data());
    benchmark::DoNotOptimize(a.trace.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The complex transforms alone, in place on a copy of the same trace (the
// copy is timed too, as `fft` times its own).
template <void (*Transform)(specaid::cfloat*, int, int)>
void BM_complex(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  transform_arrays& a = arrays(n);
  for (int j = 0; j < n; ++j) a.work[j] = specaid::cfloat(sample(j), 0.0f);
  for (auto _ : state) {
    std::copy(a.work.begin(), a.work.begin() + n, a.values.begin());
    Transform(a.values.data(), n, -1);
    benchmark::DoNotOptimize(a.values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_four1(benchmark::State& state) { BM_complex<specaid::four1>(state); }
void BM_four1_reference(benchmark::State& state) { BM_complex<specaid::four1_reference>(state); }

#define TRANSFORM_LENGTHS \
  Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 17)->Arg(1 << 20)->Repetitions(repetitions)->ReportAggregatesOnly(true)
#define EVERY_LENGTH \
  RangeMultiplier(2)->Range(1 << smallest_log2, 1 << largest_log2)->Repetitions(sweep_repetitions) \
      ->ReportAggregatesOnly(true)

BENCHMARK(BM_fft_forward)->TRANSFORM_LENGTHS;
BENCHMARK(BM_fft_inverse)->TRANSFORM_LENGTHS;
BENCHMARK(BM_four1)->EVERY_LENGTH;
BENCHMARK(BM_four1_reference)->TRANSFORM_LENGTHS;

// The twiddle tables of every stage of a 2^24 transform, built afresh each
// time (their pages mapped and released each time too).
void BM_twiddle_tables(benchmark::State& state) {
  const int log2_count = static_cast<int>(state.range(0));
  std::vector<int> stages;
  for (int s = log2_count - 1; s >= 0; --s) stages.push_back(s);
  for (auto _ : state) {
    std::vector<specaid::stage_table> tables = specaid::build_stage_tables(stages);
    benchmark::DoNotOptimize(tables.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_twiddle_tables)->Arg(largest_log2)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->Repetitions(sweep_repetitions)->ReportAggregatesOnly(true);

#ifdef FFT_BENCH_WITH_FFTW
std::string wisdom_file() {
  const char* named = std::getenv("FFT_BENCH_WISDOM");
  return named && *named ? named : "fft_bench.wisdom";
}

double plan_seconds() {
  const char* given = std::getenv("FFT_BENCH_PLAN_SECONDS");
  return given && *given ? std::atof(given) : patient_plan_seconds;
}

// A plan for n points under `flags`; patient plans go through the wisdom
// file, read before the first and written after each new one.
fftwf_plan complex_plan(int n, fftwf_complex* in, fftwf_complex* out, unsigned flags) {
  static bool wisdom_read = false;
  if (!wisdom_read) {
    fftwf_import_wisdom_from_filename(wisdom_file().c_str());
    wisdom_read = true;
  }
  if (flags == FFTW_PATIENT) fftwf_set_timelimit(plan_seconds());
  fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, flags);
  fftwf_set_timelimit(FFTW_NO_TIMELIMIT);
  if (flags == FFTW_PATIENT) fftwf_export_wisdom_to_filename(wisdom_file().c_str());
  return plan;
}

template <unsigned Flags>
void BM_fftw_complex_planned(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto* in = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * n));
  auto* out = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * n));
  fftwf_plan plan = complex_plan(n, in, out, Flags);
  for (int j = 0; j < n; ++j) {
    in[j][0] = sample(j);
    in[j][1] = 0.0f;
  }
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
  fftwf_destroy_plan(plan);
  fftwf_free(out);
  fftwf_free(in);
}

void BM_fftw_real(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto* in = static_cast<float*>(fftwf_malloc(sizeof(float) * n));
  auto* out = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * (n / 2 + 1)));
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
  for (int j = 0; j < n; ++j) in[j] = sample(j);
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
  fftwf_destroy_plan(plan);
  fftwf_free(out);
  fftwf_free(in);
}

void BM_fftw_complex(benchmark::State& state) { BM_fftw_complex_planned<FFTW_MEASURE>(state); }
void BM_fftw_patient(benchmark::State& state) { BM_fftw_complex_planned<FFTW_PATIENT>(state); }

BENCHMARK(BM_fftw_complex)->TRANSFORM_LENGTHS;
BENCHMARK(BM_fftw_real)->TRANSFORM_LENGTHS;
BENCHMARK(BM_fftw_patient)->EVERY_LENGTH;
#endif

// Keeps the median time of every benchmark as it is reported.
class median_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "median") medians_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  void print_median(const std::string& name, int arg) const {
    const auto a = medians_.find(name + "/" + std::to_string(arg));
    if (a != medians_.end()) std::printf("%-18s at 2^%d: %.1f ms\n", name.c_str(), arg, a->second);
  }

  void print_ratio(const std::string& name, const std::string& peer, int n) const {
    const auto a = medians_.find(name + "/" + std::to_string(n));
    const auto b = medians_.find(peer + "/" + std::to_string(n));
    if (a == medians_.end() || b == medians_.end()) return;
    std::printf("%-18s / %-16s at %8d: %11.1f / %11.1f us = %.2f\n", name.c_str(), peer.c_str(), n,
                a->second / 1e3, b->second / 1e3, a->second / b->second);
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  median_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios of medians (real time):\n");
  for (int n : {1 << 14, 1 << 20}) {
    reporter.print_ratio("BM_fft_forward", "BM_fftw_complex", n);
    reporter.print_ratio("BM_fft_forward", "BM_fftw_patient", n);
    reporter.print_ratio("BM_fft_forward", "BM_fftw_real", n);
    reporter.print_ratio("BM_four1", "BM_fftw_complex", n);
    reporter.print_ratio("BM_four1", "BM_four1_reference", n);
  }
  std::printf("\nThe transform against FFTW's complex transform, patient plan, every size:\n");
  for (int log2 = smallest_log2; log2 <= largest_log2; ++log2)
    reporter.print_ratio("BM_four1", "BM_fftw_patient", 1 << log2);
  std::printf("\nTwiddle tables built afresh:\n");
  reporter.print_median("BM_twiddle_tables", largest_log2);
  benchmark::Shutdown();
  return 0;
}
