// The correction figure composed from plain data, parsed as XML and
// rendered to pixels.
#include "figures/correction_figure.h"
#include "figures/svg_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "tests/figures/figure_checks.h"
#include "tests/support/test_support.h"

namespace {

namespace fc = figurecheck;

// Half an hour at 20 samples/s: a decaying wave train in counts, the same
// scaled into nm/s, and a velocity sensor's response (flat from about
// 0.01 Hz, falling above 8 Hz) up to the Nyquist frequency.
figures::correction_figure_input half_hour_correction() {
  figures::correction_figure_input in;
  in.identity = {"XX", "TEST", "00", "HHZ", figures::reference_time{2020, 60, 12, 30, 0, 250}};
  in.begin = 0.0f;
  in.delta = 0.05f;
  for (int k = 0; k < 36000; ++k) {
    double t = k * 0.05;
    double arrival = t > 300 ? std::exp(-(t - 300) / 200) * std::sin(2 * M_PI * 0.2 * t) : 0;
    in.raw_counts.push_back(static_cast<float>(3000 * arrival + std::sin(7.0 * k)));
    in.corrected.push_back(static_cast<float>(0.8 * arrival));
  }
  in.corrected_unit = "nm/s";
  in.df = 1.0f / (65536 * 0.05f);
  for (int k = 0; k <= 32768; ++k) {
    double f = k * in.df, low = (f / 0.01) * (f / 0.01), high = std::pow(f / 8, 8);
    in.response_amplitude.push_back(static_cast<float>(1.5e9 * low / (1 + low) / std::sqrt(1 + high)));
  }
  in.band_edges = {0.002f, 0.004f, 8.0f, 9.5f};
  in.automatic_band = {0.003f, 0.006f, 7.0f, 9.0f};
  return in;
}

const fc::panel* find_panel(const fc::figure& f, const std::string& id) {
  for (const fc::panel& p : f.panels)
    if (p.id == id) return &p;
  return nullptr;
}

TEST(correction_figure, HasThreePanelsWithTheirAxisLabelsAndTheFourEdgeLabels) {
  fc::figure f = fc::parse_figure(figures::compose_correction_figure(half_hour_correction()));
  ASSERT_EQ(f.parse_error, "");
  EXPECT_EQ(f.root_name, "svg");
  EXPECT_EQ(f.title, "XX.TEST.00.HHZ — 2020-02-29 12:30:00.250 UTC");
  ASSERT_EQ(f.panels.size(), 3u);
  EXPECT_EQ(f.panels[0].id, "raw-trace");
  EXPECT_EQ(f.panels[1].id, "response");
  EXPECT_EQ(f.panels[2].id, "corrected-trace");

  struct expected_labels {
    const char* panel;
    std::vector<std::string> texts;
  };
  const expected_labels cases[] = {
      {"raw-trace", {"Raw trace", "Time since start (s)", "Amplitude (counts)"}},
      {"response",
       {"Instrument response", "Frequency (Hz)", "Response amplitude", "T0 0.002 Hz",
        "T1 0.004 Hz", "T2 8 Hz", "T3 9.5 Hz", "0.01", "10", "10^9"}},
      {"corrected-trace", {"Corrected trace", "Time since start (s)", "Velocity (nm/s)"}},
  };
  for (const expected_labels& c : cases) {
    const fc::panel* p = find_panel(f, c.panel);
    ASSERT_NE(p, nullptr) << c.panel;
    for (const std::string& text : c.texts) EXPECT_TRUE(fc::contains(p->texts, text)) << c.panel << ": " << text;
  }
}

TEST(correction_figure, RendersWithEveryPanelsSeriesDrawnAcrossIt) {
  if (!fc::renderer()) GTEST_SKIP() << "rsvg-convert (Debian librsvg2-bin) is not installed";
  testsupport::temp_dir dir;
  std::string svg = figures::compose_correction_figure(half_hour_correction());
  testsupport::write_file(dir.file("correction.svg"), svg);
  ASSERT_EQ(fc::render(dir.file("correction.svg"), dir.file("correction.png")), "");

  fc::image img = fc::read_png(dir.file("correction.png"));
  fc::figure f = fc::parse_figure(svg);
  ASSERT_EQ(f.panels.size(), 3u);
  for (const fc::panel& p : f.panels) {
    ASSERT_GT(p.plot.width, 0) << p.id;
    EXPECT_GE(fc::coloured_pixels(img, p.plot), static_cast<int>(p.plot.width / 2)) << p.id;
  }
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
      {"constant", std::vector<float>(100, 3.0f), std::vector<float>(51, 2.0f), 0.1f},
      {"constant_at_the_largest_float", std::vector<float>(10, 3.4e38f), {1e-45f, 1e-45f}, 1e-6f},
      {"not_numbers", {nan, nan}, {nan, nan, nan}, 0.5f},
      // Times so far from zero that a microsecond step does not move them.
      {"narrow_and_far_from_zero", {1, 2, 3}, {1, 2}, 1e30f, -1.1e11f, 1e-6f},
  };
  for (const row& r : rows) {
    figures::correction_figure_input in;
    in.raw_counts = in.corrected = r.samples;
    in.response_amplitude = r.response;
    in.df = r.df;
    in.begin = r.begin;
    in.delta = r.delta;
    in.band_edges = {0.01f, 0.02f, 1.0f, 2.0f};
    std::string svg = figures::compose_correction_figure(in);
    fc::figure f = fc::parse_figure(svg);
    EXPECT_EQ(f.parse_error, "") << r.what;
    EXPECT_EQ(f.panels.size(), 3u) << r.what;
    EXPECT_TRUE(f.has_text("T3 2 Hz")) << r.what;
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
