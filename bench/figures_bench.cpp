// Timing of the figure of a day-long record at 100 samples/s (8,640,000
// samples): the smallest and largest value per pixel column, and the whole
// figure composed as SVG text.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "figures/column_extremes.h"
#include "figures/trace_figure.h"

namespace {

constexpr std::size_t day_at_100_hz = 8'640'000;
constexpr int columns = 782;

std::vector<float> day_long_record() {
  std::vector<float> samples(day_at_100_hz);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)) * 1000.0);
  return samples;
}

void column_extremes_of_a_day(benchmark::State& state) {
  std::vector<float> samples = day_long_record();
  auto column_of = [](std::size_t i) { return static_cast<int>(i * columns / day_at_100_hz); };
  for (auto _ : state) benchmark::DoNotOptimize(figures::column_extremes(samples, column_of, false));
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(samples.size()));
}
BENCHMARK(column_extremes_of_a_day)->Unit(benchmark::kMillisecond);

void figure_of_a_day(benchmark::State& state) {
  std::vector<float> samples = day_long_record();
  figures::trace_figure figure{"XX.DAY.00.HHZ", {}};
  figures::trace_panel panel;
  panel.heading = "day.sac";
  panel.series = {samples, 0.0, 0.01};
  panel.y_label = "Velocity (nm/s)";
  figure.panels.push_back(panel);
  for (auto _ : state) benchmark::DoNotOptimize(figures::compose_trace_figure(figure));
}
BENCHMARK(figure_of_a_day)->Unit(benchmark::kMillisecond);

}  // namespace
