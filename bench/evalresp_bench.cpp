// Timing of the response evaluation at the largest frequency grid instcor
// asks for (2^19 + 1 frequencies up to the Nyquist frequency), on the
// example channel and on the same channel with a long extra FIR stage.
#include <benchmark/benchmark.h>

#include <charconv>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "freeform/grammar.h"
#include "standins/evalresp/bin_evaluation.h"
#include "standins/evalresp/number_format.h"
#include "standins/evalresp/resp_parser.h"
#include "standins/evalresp/stage_evaluation.h"

namespace {

std::string example_resp() {
  std::ifstream in(SEISMO_SOURCE_DIR "/examples/data/RESP.IU.COLA.00.BHZ");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<double> bin_frequencies(int count, double fmax) {
  std::vector<double> f(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) f[static_cast<std::size_t>(k)] = fmax * k / (count - 1);
  return f;
}

void add_long_fir(standins::evalresp::channel_epoch& epoch, int taps) {
  standins::evalresp::stage extra;
  extra.number = static_cast<int>(epoch.stages.rbegin()->first) + 1;
  standins::evalresp::fir_filter fir;
  for (int k = 0; k < taps; ++k) fir.taps.push_back(1.0 / (1.0 + k));
  extra.filters.push_back({61, "COUNTS", fir});
  extra.sampling = standins::evalresp::decimation{20.0, 1, 0.0};
  extra.gain = 1.0;
  epoch.stages[extra.number] = extra;
}

void BM_EvaluateExampleChannel(benchmark::State& state) {
  std::vector<standins::evalresp::channel_epoch> epochs = standins::evalresp::parse_resp(example_resp());
  if (state.range(0) > 0) add_long_fir(epochs.front(), static_cast<int>(state.range(0)));
  std::vector<double> f = bin_frequencies((1 << 19) + 1, 5.0);
  for (auto _ : state) benchmark::DoNotOptimize(standins::evalresp::evaluate_response(epochs.front(), f));
}
BENCHMARK(BM_EvaluateExampleChannel)->Arg(0)->Arg(1001)->Unit(benchmark::kMillisecond);

void BM_ParseExampleFile(benchmark::State& state) {
  std::string text = example_resp();
  for (auto _ : state) benchmark::DoNotOptimize(standins::evalresp::parse_resp(text));
}
BENCHMARK(BM_ParseExampleFile)->Unit(benchmark::kMicrosecond);

// The numbers of one spectrum file at 2^16 + 1 frequencies: frequency,
// real and imaginary part of the example channel's response.
std::vector<double> spectrum_numbers() {
  std::vector<standins::evalresp::channel_epoch> epochs = standins::evalresp::parse_resp(example_resp());
  std::vector<double> f = bin_frequencies((1 << 16) + 1, 5.0);
  std::vector<std::complex<double>> h = standins::evalresp::evaluate_response(epochs.front(), f);
  std::vector<double> numbers;
  for (std::size_t k = 0; k < f.size(); ++k) {
    numbers.push_back(f[k]);
    numbers.push_back(h[k].real());
    numbers.push_back(h[k].imag());
  }
  return numbers;
}

// The general conversion the writer used before, for comparison.
void BM_FormatNumbersGeneral(benchmark::State& state) {
  const std::vector<double> numbers = spectrum_numbers();
  for (auto _ : state) {
    std::string out;
    out.reserve(numbers.size() * 17);
    for (double v : numbers) {
      char buffer[40];
      auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 9);
      out.append(buffer, result.ptr);
      out += ' ';
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numbers.size()));
}
BENCHMARK(BM_FormatNumbersGeneral)->Unit(benchmark::kMillisecond);

void BM_FormatNumbers(benchmark::State& state) {
  const std::vector<double> numbers = spectrum_numbers();
  for (auto _ : state) {
    std::string out;
    out.reserve(numbers.size() * 17);
    for (double v : numbers) {
      standins::evalresp::append_number_text(out, v);
      out += ' ';
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numbers.size()));
}
BENCHMARK(BM_FormatNumbers)->Unit(benchmark::kMillisecond);

// The same numbers written as the spectrum writer writes them, into a
// buffer with room for all.
void BM_WriteNumbers(benchmark::State& state) {
  const std::vector<double> numbers = spectrum_numbers();
  std::vector<char> text(numbers.size() * (standins::evalresp::number_text_bound + 1) +
                         standins::evalresp::number_text_room);
  for (auto _ : state) {
    char* at = text.data();
    for (double v : numbers) {
      at = standins::evalresp::write_number_text(at, v);
      *at++ = ' ';
    }
    benchmark::DoNotOptimize(at);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numbers.size()));
}
BENCHMARK(BM_WriteNumbers)->Unit(benchmark::kMillisecond);

// The parts of the spectrum as the text route gives them in single
// precision: through the text for every number, and through the text only
// near a midpoint between two floats.
void BM_RoundThroughTextAlways(benchmark::State& state) {
  const std::vector<double> numbers = spectrum_numbers();
  for (auto _ : state) {
    float sum = 0.0f;
    for (double v : numbers) {
      std::string text;
      standins::evalresp::append_number_text(text, v);
      float rounded = 0.0f;
      freeform::parse_reals(text, &rounded, 1);
      sum += rounded;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numbers.size()));
}
BENCHMARK(BM_RoundThroughTextAlways)->Unit(benchmark::kMillisecond);

void BM_RoundAsText(benchmark::State& state) {
  const std::vector<double> numbers = spectrum_numbers();
  for (auto _ : state) {
    float sum = 0.0f;
    for (double v : numbers) {
      float rounded = 0.0f;
      standins::evalresp::rounded_as_text(v, rounded);
      sum += rounded;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numbers.size()));
}
BENCHMARK(BM_RoundAsText)->Unit(benchmark::kMillisecond);

// The whole in-process evaluation at instcor's largest grid.
void BM_EvaluateAtBins(benchmark::State& state) {
  std::vector<standins::evalresp::channel_epoch> epochs = standins::evalresp::parse_resp(example_resp());
  const standins::evalresp::found_response found{"RESP.IU.COLA.00.BHZ", epochs.front(), {}};
  for (auto _ : state)
    benchmark::DoNotOptimize(standins::evalresp::evaluate_at_bins(found, (1 << 19) + 1, 5.0,
                                                                  standins::evalresp::ground_motion::velocity));
}
BENCHMARK(BM_EvaluateAtBins)->Unit(benchmark::kMillisecond);

}  // namespace
