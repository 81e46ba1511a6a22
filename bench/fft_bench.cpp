// Forward and inverse real-trace transforms at 2^10 .. 2^20 points, and,
// when built with FFTW, single-precision complex FFTW plans of the same
// lengths.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "specaid/specaid.h"

#ifdef FFT_BENCH_WITH_FFTW
#include <fftw3.h>
#endif

namespace {

constexpr int capacity = 1 << 20;

struct transform_arrays {
  std::vector<float> trace = std::vector<float>(capacity);
  std::vector<specaid::cfloat> spectrum = std::vector<specaid::cfloat>(capacity);
  std::vector<specaid::cfloat> work = std::vector<specaid::cfloat>(capacity);
};

transform_arrays& arrays() {
  static transform_arrays a;
  return a;
}

void fill_trace(std::vector<float>& trace, int n) {
  for (int j = 0; j < n; ++j) trace[j] = std::sin(0.01f * j) + 0.1f * std::cos(0.37f * j);
}

void forward(transform_arrays& a, int n) {
  int len = n, nspec = 0, direction = -1, cmplt = 1;
  float dt = 0.01f, df = 0.0f;
  specaid::fft(capacity, a.trace.data(), len, dt, direction, a.spectrum.data(), nspec, df, cmplt,
               a.work.data());
}

void BM_fft_forward(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  transform_arrays& a = arrays();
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
  transform_arrays& a = arrays();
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

BENCHMARK(BM_fft_forward)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 17)->Arg(1 << 20);
BENCHMARK(BM_fft_inverse)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 17)->Arg(1 << 20);

#ifdef FFT_BENCH_WITH_FFTW
void run_fftw(benchmark::State& state, int sign) {
  const int n = static_cast<int>(state.range(0));
  auto* in = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * n));
  auto* out = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * n));
  fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, sign, FFTW_ESTIMATE);
  for (int j = 0; j < n; ++j) {
    in[j][0] = std::sin(0.01f * j) + 0.1f * std::cos(0.37f * j);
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

void BM_fftw_forward(benchmark::State& state) { run_fftw(state, FFTW_FORWARD); }
void BM_fftw_inverse(benchmark::State& state) { run_fftw(state, FFTW_BACKWARD); }

BENCHMARK(BM_fftw_forward)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 17)->Arg(1 << 20);
BENCHMARK(BM_fftw_inverse)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 17)->Arg(1 << 20);
#endif

}  // namespace
