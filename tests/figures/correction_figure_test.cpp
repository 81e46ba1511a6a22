// The correction figure composed from plain data: parsed as XML, its
// layout checked for labels that overlap or leave their panel, its taper
// and time marks placed, and rendered to pixels.
#include "figures/correction_figure.h"
#include "figures/band_taper.h"
#include "figures/correction_layout.h"
#include "figures/response_phase.h"
#include "figures/svg_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "specaid/specaid.h"
#include "tests/figures/figure_checks.h"
#include "tests/support/test_support.h"

namespace {

namespace fc = figurecheck;
using cfloat = std::complex<float>;

// |spectrum| of the samples padded with zeros to 2 (bins - 1) values, on
// bins 0 .. bins - 1, scaled as the continuous transform (the sum times DELTA).
std::vector<float> amplitude_spectrum(const std::vector<float>& samples, float delta, std::size_t bins) {
  std::vector<cfloat> values(2 * (bins - 1));
  std::copy_n(samples.begin(), std::min(samples.size(), values.size()), values.begin());
  specaid::four1(values.data(), static_cast<int>(values.size()), -1);
  std::vector<float> amplitudes(bins);
  for (std::size_t k = 0; k < bins; ++k) amplitudes[k] = std::abs(values[k]) * delta;
  return amplitudes;
}

// A velocity sensor's response: flat from about 0.01 Hz, falling above
// 8 Hz, with a 0.1 s delay that turns its phase through many turns.
cfloat sensor_response(double f) {
  std::complex<double> s(0, f / 0.01);
  std::complex<double> low = s * s / (1.0 + s * std::sqrt(2.0) + s * s);
  std::complex<double> high = 1.0 / std::pow(1.0 + std::complex<double>(0, f / 8), 4);
  std::complex<double> delay = std::polar(1.0, -2 * M_PI * f * 0.1);
  return cfloat(1.5e9 * low * high * delay);
}

// Half an hour at 20 samples/s of an event at 120 s after the start, a P
// pick at 300 s: a decaying wave train in counts, the same scaled into
// nm/s, the spectra of both and the response on 32769 bins.
figures::correction_figure_data half_hour_correction() {
  figures::correction_figure_data d;
  d.identity.network = "XX";
  d.identity.station = "TEST";
  d.identity.location = "00";
  d.identity.channel = "HHZ";
  d.identity.reference = figures::reference_time{2020, 60, 12, 30, 0, 250};
  d.identity.origin = 120.0;
  d.identity.event_name = "Test Sea";
  d.identity.picks = {{"T1 P", 300.0}};
  d.begin = 0.0f;
  d.delta = 0.05f;
  for (int k = 0; k < 36000; ++k) {
    double t = k * 0.05;
    double arrival = t > 300 ? std::exp(-(t - 300) / 200) * std::sin(2 * M_PI * 0.2 * t) : 0;
    d.raw.push_back(static_cast<float>(3000 * arrival + std::sin(7.0 * k)));
    d.corrected.push_back(static_cast<float>(0.8 * arrival));
  }
  d.corrected_unit = "nm/s";
  d.quantity = figures::ground_quantity::velocity;
  d.df = 1.0f / (65536 * 0.05f);
  const std::size_t bins = 32769;
  d.raw_spectrum = amplitude_spectrum(d.raw, d.delta, bins);
  d.raw_spectrum_unit = "counts/Hz";
  d.corrected_spectrum = amplitude_spectrum(d.corrected, d.delta, bins);
  d.corrected_spectrum_unit = "nm/s/Hz";
  std::vector<cfloat> response;
  for (std::size_t k = 0; k < bins; ++k) response.push_back(sensor_response(k * d.df));
  for (const cfloat& r : response) d.response_amplitude.push_back(std::abs(r));
  d.response_unit = "counts/(m/s)";
  d.response_phase = figures::unwrapped_phase_degrees(response);
  d.band = {0.002f, 0.004f, 8.0f, 9.5f};
  d.automatic_band = std::array<float, 4>{0.003f, 0.006f, 7.0f, 10.0f};
  d.water_level = 1e6f;
  return d;
}

const fc::panel* find_panel(const fc::figure& f, const std::string& id) {
  for (const fc::panel& p : f.panels)
    if (p.id == id) return &p;
  return nullptr;
}

TEST(correction_figure, HasItsFivePanelsWithTheirUnitsMarksAndEdgeLabels) {
  fc::figure f = fc::parse_figure(figures::compose_correction_figure(half_hour_correction()));
  ASSERT_EQ(f.parse_error, "");
  EXPECT_EQ(f.root_name, "svg");
  EXPECT_EQ(f.title, "XX.TEST.00.HHZ — 2020-02-29 12:30:00.250 UTC");
  ASSERT_EQ(f.panels.size(), 5u);

  struct expected_labels {
    const char* panel;
    std::vector<std::string> texts;
  };
  const expected_labels cases[] = {
      {"raw-trace", {"Raw trace", "Time since origin (s)", "Amplitude (counts)", "Test Sea", "T1 P"}},
      {"spectra", {"Amplitude spectra", "Frequency (Hz)", "Raw (counts/Hz)", "Corrected (nm/s/Hz)"}},
      {"response",
       {"Velocity response: the spectrum is divided by it", "Frequency (Hz)", "Amplitude (counts/(m/s))",
        "T6 0.002 Hz", "T7 0.004 Hz", "T8 8 Hz", "T9 9.5 Hz", "Taper weight", "water level", "0.001", "10", "10^6", "10^9"}},
      {"phase", {"Phase of the response (unwrapped)", "Frequency (Hz)", "Phase (degrees)"}},
      {"corrected-trace", {"Corrected trace", "Time since origin (s)", "Velocity (nm/s)", "Test Sea"}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const expected_labels& c = cases[i];
    EXPECT_EQ(f.panels[i].id, c.panel);
    const fc::panel* p = find_panel(f, c.panel);
    ASSERT_NE(p, nullptr) << c.panel;
    for (const std::string& text : c.texts) EXPECT_TRUE(fc::contains(p->texts, text)) << c.panel << ": " << text;
  }
}

TEST(correction_figure, RendersWithEveryPanelsSeriesDrawnAcrossIt) {
  if (!fc::renderer()) GTEST_SKIP() << "rsvg-convert (Debian librsvg2-bin) is not installed";
  testsupport::temp_dir dir;
  figures::correction_figure_data d = half_hour_correction();
  ASSERT_TRUE(figures::write_correction_figure(d, dir.file("correction.svg")));
  ASSERT_EQ(fc::render(dir.file("correction.svg"), dir.file("correction.png")), "");

  fc::image img = fc::read_png(dir.file("correction.png"));
  EXPECT_EQ(img.width, 1400);
  EXPECT_EQ(img.height, 990);
  fc::figure f = fc::parse_figure(testsupport::read_file(dir.file("correction.svg")));
  ASSERT_EQ(f.panels.size(), 5u);
  for (const fc::panel& p : f.panels) {
    ASSERT_GT(p.plot.width, 0) << p.id;
    EXPECT_GE(fc::coloured_pixels(img, p.plot), static_cast<int>(p.plot.width / 2)) << p.id;
  }
}

bool overlap(const figures::box& a, const figures::box& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

bool inside(const figures::box& inner, const figures::box& outer) {
  return inner.x >= outer.x && inner.right() <= outer.right() && inner.y >= outer.y &&
         inner.bottom() <= outer.bottom();
}

void expect_apart_and_inside(const figures::label_rows& rows, const figures::box& panel, const std::string& what) {
  for (std::size_t i = 0; i < rows.labels.size(); ++i) {
    EXPECT_TRUE(inside(rows.labels[i].bounds, panel)) << what << ": " << rows.labels[i].text;
    for (std::size_t j = i + 1; j < rows.labels.size(); ++j)
      EXPECT_FALSE(overlap(rows.labels[i].bounds, rows.labels[j].bounds))
          << what << ": " << rows.labels[i].text << " and " << rows.labels[j].text;
  }
  EXPECT_LT(rows.depth, panel.height / 2) << what;
}

// Bands as they come: typed, crowded at the Nyquist frequency (10 Hz), in
// one bin, beyond the bins, from 0 Hz; and marks crowded at one time or
// at the very end of the trace.
TEST(correction_layout, LabelsNeverOverlapAndStayInsideTheirPanels) {
  struct row {
    const char* what;
    std::array<float, 4> band;
    std::vector<figures::time_mark> picks;
  };
  const std::vector<figures::time_mark> crowd = {{"T0", 300}, {"T1 P", 300}, {"T2", 300.5}, {"T3 S", 301},
                                                 {"T4", 301}, {"T5 PKIKP", 302}, {"A", 300}};
  const row rows[] = {
      {"typed", {0.002f, 0.004f, 8.0f, 9.5f}, {{"T1 P", 300.0}}},
      {"automatic_up_to_nyquist", {0.003f, 0.006f, 10.0f, 10.0f}, crowd},
      {"all_in_one_bin", {1.0f, 1.0f, 1.0f, 1.0f}, {{"A", 1799.95}, {"T0", 1799.95}}},
      {"beyond_the_bins", {0.002f, 0.004f, 12.0f, 25.0f}, {{"T2", -119.0}}},
      {"from_zero", {0.0f, 0.0f, 9.9f, 10.0f}, {{"T0 very long pick name", 1799.0}}},
  };
  for (const row& r : rows) {
    figures::correction_figure_data d = half_hour_correction();
    d.band = r.band;
    d.automatic_band.reset();
    d.identity.picks = r.picks;
    figures::correction_layout layout = figures::lay_out_correction_figure(d);
    ASSERT_EQ(layout.edge_labels.labels.size(), 4u) << r.what;
    expect_apart_and_inside(layout.edge_labels, layout.response, r.what);
    expect_apart_and_inside(layout.raw.marks, layout.raw.frame, r.what);
    expect_apart_and_inside(layout.corrected.marks, layout.corrected.frame, r.what);
    // And the figure carries every label the layout placed.
    fc::figure f = fc::parse_figure(figures::compose_correction_figure(d));
    for (const figures::placed_label& l : layout.edge_labels.labels)
      EXPECT_TRUE(fc::contains(find_panel(f, "response")->texts, l.text)) << r.what << ": " << l.text;
  }
}

TEST(correction_layout, TheOriginIsMarkedAtZeroOfTheTimeAxis) {
  figures::correction_figure_data d = half_hour_correction();
  d.begin = 10.0f;          // the first sample 110 s before the origin at 120 s
  d.identity.picks.clear();
  figures::correction_layout layout = figures::lay_out_correction_figure(d);
  EXPECT_EQ(layout.time.label, "Time since origin (s)");
  const figures::box& frame = layout.raw.frame;
  const double span = (d.raw.size() - 1) * static_cast<double>(d.delta);
  const double expected_x = frame.x + frame.width * 110.0 / span;
  ASSERT_TRUE(layout.raw.first_is_origin);
  EXPECT_NEAR(layout.raw.mark_x.at(0), expected_x, 0.01);

  // The figure draws it there: a solid line from the top of the panel to its bottom.
  fc::figure f = fc::parse_figure(figures::compose_correction_figure(d));
  const fc::panel* raw = find_panel(f, "raw-trace");
  ASSERT_NE(raw, nullptr);
  int marks = 0;
  for (const fc::line& l : raw->lines)
    if (!l.dashed && l.colour == "#000000" && std::abs(l.x1 - expected_x) < 0.1 && std::abs(l.x2 - expected_x) < 0.1 &&
        l.y2 - l.y1 >= raw->plot.height - 0.1)
      ++marks;
  EXPECT_EQ(marks, 1);
  EXPECT_TRUE(fc::contains(raw->texts, "Test Sea"));

  // Without an event name the mark is "origin"; without O there is none.
  d.identity.event_name.clear();
  EXPECT_TRUE(fc::contains(find_panel(fc::parse_figure(figures::compose_correction_figure(d)), "raw-trace")->texts,
                           "origin"));
  // An origin shortly before the first sample is brought onto the axis.
  d.begin = 130.0f;
  layout = figures::lay_out_correction_figure(d);
  EXPECT_EQ(layout.raw.time.low, 0.0);
  EXPECT_NEAR(layout.raw.mark_x.at(0), layout.raw.frame.x, 0.01);

  d.identity.origin.reset();
  layout = figures::lay_out_correction_figure(d);
  EXPECT_EQ(layout.time.label, "Time since start (s)");
  EXPECT_TRUE(layout.raw.mark_x.empty());
}

TEST(band_taper, IsHalfAtTheMiddleOfEachTaperOnTheBins) {
  const std::array<float, 4> band = {1.0f, 3.0f, 6.0f, 10.0f};
  std::vector<float> curve = figures::taper_curve(band, 0.5f, 25);
  struct at {
    std::size_t bin;
    float weight;
  };
  // 0 Hz and T6 .. 2 Hz, the middle of the low taper .. T7 .. T8 .. 8 Hz,
  // the middle of the high taper .. T9 and beyond.
  const at expected[] = {{0, 0.0f}, {2, 0.0f}, {4, 0.5f}, {6, 1.0f}, {9, 1.0f},
                         {12, 1.0f}, {16, 0.5f}, {20, 0.0f}, {24, 0.0f}};
  for (const at& e : expected) EXPECT_NEAR(curve.at(e.bin), e.weight, 1e-6) << "bin " << e.bin;
  EXPECT_LT(curve[3], 0.5f);
  EXPECT_GT(curve[5], 0.5f);
  // No low taper when T6 = T7: full weight from T7 on.
  EXPECT_EQ(figures::taper_weight({2.0f, 2.0f, 4.0f, 5.0f}, 2.0), 1.0);
  EXPECT_EQ(figures::taper_weight({2.0f, 2.0f, 4.0f, 5.0f}, 1.99), 0.0);
}

TEST(response_phase, RunsOnThroughManyTurnsInDegrees) {
  // A delay of 0.1 s over 0 .. 50 Hz: -36 degrees per hertz, 5 turns.
  std::vector<cfloat> response;
  for (int k = 0; k <= 500; ++k) response.push_back(std::polar(2.0f, static_cast<float>(-2 * M_PI * 0.1 * k * 0.1)));
  std::vector<float> phase = figures::unwrapped_phase_degrees(response);
  ASSERT_EQ(phase.size(), response.size());
  for (int k = 0; k <= 500; ++k) EXPECT_NEAR(phase[k], -3.6 * k, 0.01) << k;
  // A zero has no phase; the curve goes on after it.
  response[3] = 0;
  phase = figures::unwrapped_phase_degrees(response);
  EXPECT_TRUE(std::isnan(phase[3]));
  EXPECT_NEAR(phase[4], -14.4, 0.01);
}

// Every coordinate a number: a renderer drops an element at "nan".
bool every_coordinate_a_number(const std::string& svg) {
  static const std::regex unusable(R"([",\s]-?(nan|inf))");
  return !std::regex_search(svg, unusable);
}

TEST(correction_figure, TracesWithoutUsableValuesStillGiveAWholeFigure) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct row {
    const char* what;
    std::vector<float> samples;
    std::vector<float> response;
    float df;
    float begin = 0.0f;
    float delta = 1.0f;
  };
  const row rows[] = {
      {"nothing", {}, {}, 0.0f},
      {"one_sample_and_a_zero_response", {5.0f}, {0.0f, 0.0f}, 0.1f},
      {"constant", std::vector<float>(100, 3.0f), std::vector<float>(65, 2.0f), 0.1f},
      {"constant_at_the_largest_float", std::vector<float>(10, 3.4e38f), {1e-45f, 1e-45f}, 1e-6f},
      {"not_numbers", {nan, nan}, {nan, nan, nan}, 0.5f},
      // Times so far from zero that a microsecond step does not move them.
      {"narrow_and_far_from_zero", {1, 2, 3}, {1, 2}, 1e30f, -1.1e11f, 1e-6f},
  };
  for (const row& r : rows) {
    figures::correction_figure_data d;
    d.raw = d.corrected = r.samples;
    d.raw_spectrum = d.corrected_spectrum = d.response_amplitude = r.response;
    d.df = r.df;
    d.begin = r.begin;
    d.delta = r.delta;
    d.band = {0.01f, 0.02f, 1.0f, 2.0f};
    std::string svg = figures::compose_correction_figure(d);
    fc::figure f = fc::parse_figure(svg);
    EXPECT_EQ(f.parse_error, "") << r.what;
    EXPECT_EQ(f.panels.size(), 5u) << r.what;
    EXPECT_TRUE(f.has_text("T9 2 Hz")) << r.what;
    EXPECT_TRUE(f.has_text("phase not given")) << r.what;
    EXPECT_TRUE(every_coordinate_a_number(svg)) << r.what;
  }
}

TEST(svg_document, EscapesTextAndRaisesExponents) {
  figures::svg_document svg(100, 50, "sans-serif");
  svg.text({1, 20}, "a < b & \"c\" 10^-3 s", {12, "#000"});
  fc::figure f = fc::parse_figure(svg.finish());
  ASSERT_EQ(f.parse_error, "");
  EXPECT_EQ(f.title, "a < b & \"c\" 10^-3 s");
}

}  // namespace
