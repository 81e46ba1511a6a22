// Timing of the figure of a day-long record at 100 samples/s (8,640,000
// samples): the smallest and largest value per pixel column, the whole
// figure composed as SVG text, and the correction figure of such a day on
// the 2^23 + 1 bins of its transform, from its data and from what instcor
// hands over today (which adds the two spectra's transforms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "figures/column_extremes.h"
#include "figures/correction_figure.h"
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

constexpr std::size_t day_bins = (1u << 23) + 1;

// A day at 100 samples/s as a correction hands it to the figure: both
// traces, both spectra, the response's amplitude and phase on 2^23 + 1 bins.
figures::correction_figure_data correction_of_a_day() {
  figures::correction_figure_data d;
  d.identity.network = "XX";
  d.identity.station = "DAY";
  d.delta = 0.01f;
  d.raw = day_long_record();
  d.corrected = d.raw;
  d.corrected_unit = "nm/s";
  d.df = 1.0f / (2 * (day_bins - 1) * 0.01f);
  d.raw_spectrum.assign(day_bins, 3.0e4f);
  d.raw_spectrum_unit = "counts/Hz";
  d.corrected_spectrum.assign(day_bins, 2.0e-5f);
  d.corrected_spectrum_unit = "nm/s/Hz";
  d.response_amplitude.assign(day_bins, 1.5e9f);
  d.response_unit = "counts/(m/s)";
  d.response_phase.assign(day_bins, -90.0f);
  d.band = {0.002f, 0.005f, 10.0f, 20.0f};
  d.automatic_band = d.band;
  return d;
}

void correction_figure_of_a_day(benchmark::State& state) {
  const figures::correction_figure_data d = correction_of_a_day();
  for (auto _ : state) benchmark::DoNotOptimize(figures::compose_correction_figure(d));
}
BENCHMARK(correction_figure_of_a_day)->Unit(benchmark::kMillisecond);

}  // namespace
