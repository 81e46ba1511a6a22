// instcor --plot on small SAC files: a figure of each correction beside
// outputs that are the same bytes as without it, its five panels labelled
// in the unit of the run, the band used shaded and the automatic band
// outlined, the origin and picks of the header marked, the peak of a long
// trace kept, and a figure that cannot be written failing its trace alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/figures/figure_checks.h"
#include "tests/instcor/command_line_fixture.h"

namespace {

using namespace instcor_test;
namespace fc = figurecheck;

constexpr float delta = 0.05f;
const std::vector<cosine> ground = {{1000.0, 0.4, 0.3}, {400.0, 1.1, 1.1}, {300.0, 0.16, 0.7}};

const fc::panel* find_panel(const fc::figure& f, const std::string& id) {
  for (const fc::panel& p : f.panels)
    if (p.id == id) return &p;
  return nullptr;
}

// An amplitude axis labelled "Velocity (nm/s)", or with the power of ten of
// the tick labels, "Velocity (10^6 nm/s)".
bool has_axis_label(const fc::panel& p, const std::string& quantity, const std::string& unit) {
  const std::regex label(quantity + R"( \((10\^-?[0-9]+ )?)" + std::regex_replace(unit, std::regex(R"([()/])"), R"(\$&)") +
                         R"(\))");
  return std::any_of(p.texts.begin(), p.texts.end(), [&](const std::string& t) { return std::regex_match(t, label); });
}

// The highest and the lowest point of a panel's line (SVG y grows down).
std::pair<std::pair<double, double>, std::pair<double, double>> extremes(const fc::panel& p) {
  auto [top, bottom] = std::minmax_element(p.line_points.begin(), p.line_points.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
  return {*top, *bottom};
}

class InstcorPlot : public CommandLineRun {
 protected:
  fc::figure figure(const std::string& name) const { return fc::parse_figure(ts::read_file(work + "/" + name)); }
};

TEST_F(InstcorPlot, DrawsEachCorrectionInFivePanelsAndLeavesTheOutputsAsTheyWere) {
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("a.sac", "ANMO", cosines(ground, 1000, delta));
  trace_file("b.sac", "ANMO", cosines(ground, 1500, delta));
  auto plotted = cli({"-b", "0.1,0.2,4,5", "-d", "out", "--plot", "figs", "data/a.sac", "data/b.sac"});
  ASSERT_EQ(plotted.status, 0) << plotted.err;
  EXPECT_EQ(plotted.err, "");
  auto plain = cli({"-b", "0.1,0.2,4,5", "-d", "plain", "data/a.sac", "data/b.sac"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const char* name : {"a.sac", "b.sac"})
    EXPECT_TRUE(ts::read_file(work + "/out/" + name) == ts::read_file(work + "/plain/" + name)) << name;
  // The passband, with a displacement and a water level: the same bytes too.
  for (const char* dir : {"auto-plot", "auto-plain"}) {
    std::vector<std::string> args = {"-u", "nm", "-w", "40", "-d", dir, "data/a.sac"};
    if (std::string(dir) == "auto-plot") args.insert(args.begin(), {"--plot", "auto-figs"});
    auto r = cli(args);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  EXPECT_TRUE(ts::read_file(work + "/auto-plot/a.sac") == ts::read_file(work + "/auto-plain/a.sac"));
  EXPECT_EQ(names_in(work + "/figs"), (std::vector<std::string>{"a.sac.svg", "b.sac.svg"}));

  const fc::figure f = figure("figs/a.sac.svg");
  ASSERT_EQ(f.parse_error, "");
  EXPECT_EQ(f.root_name, "svg");
  EXPECT_EQ(f.title, "IU.ANMO..BHZ — 2020-05-02 01:02:15.504 UTC");
  ASSERT_EQ(f.panels.size(), 5u);
  struct expected_labels {
    const char* panel;
    std::vector<std::string> texts;
  };
  const expected_labels cases[] = {
      {"raw-trace", {"Raw trace", "Time since start (s)"}},
      {"spectra", {"Amplitude spectra", "Frequency (Hz)", "Raw (counts/Hz)", "Corrected (nm/s/Hz)"}},
      {"response",
       {"Velocity response: the spectrum is divided by it", "Frequency (Hz)", "Amplitude (counts/(m/s))",
        "T6 0.1 Hz", "T7 0.2 Hz", "T8 4 Hz", "T9 5 Hz", "Taper weight"}},
      {"phase", {"Phase of the response (unwrapped)", "Phase (degrees)"}},
      {"corrected-trace", {"Corrected trace", "Time since start (s)"}},
  };
  for (const expected_labels& c : cases) {
    const fc::panel* p = find_panel(f, c.panel);
    ASSERT_NE(p, nullptr) << c.panel;
    for (const std::string& text : c.texts) EXPECT_TRUE(fc::contains(p->texts, text)) << c.panel << ": " << text;
  }
  EXPECT_TRUE(has_axis_label(*find_panel(f, "raw-trace"), "Amplitude", "counts"));
  EXPECT_TRUE(has_axis_label(*find_panel(f, "corrected-trace"), "Velocity", "nm/s"));

  if (!fc::renderer()) GTEST_SKIP() << "rsvg-convert (Debian librsvg2-bin) is not installed";
  ASSERT_EQ(fc::render(work + "/figs/a.sac.svg", work + "/a.png"), "");
  const fc::image img = fc::read_png(work + "/a.png");
  EXPECT_FALSE(f.has_text("phase not given"));
  for (const fc::panel& p : f.panels) {
    ASSERT_GT(p.plot.width, 0) << p.id;
    EXPECT_GE(fc::coloured_pixels(img, p.plot), static_cast<int>(p.plot.width / 2)) << p.id;
  }
}

TEST_F(InstcorPlot, LabelsTheResponseAndTheCorrectedTraceInTheUnitOfTheRun) {
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("a.sac", "ANMO", cosines(ground, 1000, delta));
  struct Case {
    const char* unit;
    const char* heading;
    const char* response;
    const char* quantity;
    const char* shown_unit;
  } cases[] = {
      {"nm", "Displacement response: the spectrum is divided by it", "Amplitude (counts/m)", "Displacement", "nm"},
      {"nm/s2", "Velocity response: divided out, then differentiated", "Amplitude (counts/(m/s))", "Acceleration",
       "nm/s²"},
      {"m/s", "Velocity response: the spectrum is divided by it", "Amplitude (counts/(m/s))", "Velocity", "m/s"},
  };
  for (const Case& c : cases) {
    auto r = cli({"-u", c.unit, "-b", "0.1,0.2,4,5", "-o", "out.sac", "--plot", "figs", "data/a.sac"});
    ASSERT_EQ(r.status, 0) << r.err;
    const fc::figure f = figure("figs/out.sac.svg");
    ASSERT_EQ(f.parse_error, "") << c.unit;
    const fc::panel* response = find_panel(f, "response");
    const fc::panel* corrected = find_panel(f, "corrected-trace");
    ASSERT_TRUE(response && corrected) << c.unit;
    EXPECT_TRUE(fc::contains(response->texts, c.heading)) << c.unit;
    EXPECT_TRUE(fc::contains(response->texts, c.response)) << c.unit;
    EXPECT_TRUE(has_axis_label(*corrected, c.quantity, c.shown_unit)) << c.unit;
  }
}

// The shading (T6..T9 light, T7..T8 darker) is the band used, with its
// four edges drawn as lines; the dashed outline (T6..T9, dashed lines at
// T7 and T8) the automatic band: they coincide when the run takes the
// automatic band and part when the band is typed.
TEST_F(InstcorPlot, ShadesTheBandUsedAndOutlinesTheAutomaticBand) {
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("a.sac", "ANMO", cosines(ground, 1000, delta));
  struct Case {
    std::vector<std::string> band;
    bool coincide;
  } cases[] = {{{}, true}, {{"-b", "0.1,0.2,4,5"}, false}};
  for (const Case& c : cases) {
    const std::string what = c.band.empty() ? "automatic band" : "typed band";
    std::vector<std::string> args = c.band;
    for (const char* a : {"-o", "out.sac", "--plot", "figs", "data/a.sac"}) args.push_back(a);
    auto r = cli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const fc::figure f = figure("figs/out.sac.svg");
    const fc::panel* p = find_panel(f, "response");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->shaded.size(), 2u) << what;
    const fc::area& taper = p->shaded[0];
    const fc::area& core = p->shaded[1];
    const double used[4] = {taper.x, core.x, core.x + core.width, taper.x + taper.width};
    std::vector<double> edge_lines;
    for (const fc::line& l : p->lines)
      if (!l.dashed && l.x1 == l.x2 && l.y2 - l.y1 >= p->plot.height - 0.1 && l.colour != "#dddddd")
        edge_lines.push_back(l.x1);
    ASSERT_EQ(edge_lines.size(), 4u) << what;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(edge_lines[i], used[i], 0.2) << what << " edge " << i;

    ASSERT_EQ(p->dashed_outlines.size(), 1u) << what;
    ASSERT_EQ(p->dashed_lines.size(), 2u) << what;
    const fc::area& outline = p->dashed_outlines[0];
    const double automatic[4] = {outline.x, p->dashed_lines[0], p->dashed_lines[1], outline.x + outline.width};
    bool coincide = true;
    for (int i = 0; i < 4; ++i) coincide = coincide && std::abs(automatic[i] - used[i]) < 0.2;
    EXPECT_EQ(coincide, c.coincide) << what;
  }
}

// The spectra are the correction's own: the raw one is the transform of
// the trace, over the whole frequency axis; the corrected one is taken
// before the inverse transform, where the band has cut everything outside
// T6..T9 to zero, so its line stays between the outer edges.
TEST_F(InstcorPlot, TheCorrectedSpectrumIsTheDeconvolvedOneWithinTheBand) {
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("a.sac", "ANMO", cosines(ground, 1000, delta));
  auto r = cli({"-b", "0.1,0.2,4,5", "-o", "out.sac", "--plot", "figs", "data/a.sac"});
  ASSERT_EQ(r.status, 0) << r.err;
  const fc::figure f = figure("figs/out.sac.svg");
  const fc::panel* response = find_panel(f, "response");
  const fc::panel* spectra = find_panel(f, "spectra");
  ASSERT_TRUE(response && spectra);
  std::vector<double> edges;
  for (const fc::line& l : response->lines)
    if (!l.dashed && l.x1 == l.x2 && l.y2 - l.y1 >= response->plot.height - 0.1 && l.colour != "#dddddd")
      edges.push_back(l.x1);
  ASSERT_EQ(edges.size(), 4u);
  ASSERT_EQ(spectra->polylines.size(), 2u);
  auto x_range = [](const fc::polyline& line) {
    auto [low, high] = std::minmax_element(line.points.begin(), line.points.end());
    return std::pair{low->first, high->first};
  };
  const auto [raw_low, raw_high] = x_range(spectra->polylines[0]);
  const auto [corrected_low, corrected_high] = x_range(spectra->polylines[1]);
  EXPECT_LT(raw_low, edges[0] - 20);
  EXPECT_GE(corrected_low, edges[0] - 1.0);
  EXPECT_LE(corrected_high, edges[3] + 1.0);
  EXPECT_GT(corrected_high, edges[2]);
  EXPECT_GT(raw_high, corrected_high);
}

// With -w the response is drawn as divided, raised to the water level
// inside the band, and the level is a dashed line across the panel.
TEST_F(InstcorPlot, DrawsTheWaterLevelOfARunThatHasOne) {
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("a.sac", "ANMO", cosines(ground, 1000, delta));
  for (bool level : {true, false}) {
    std::vector<std::string> args = {"-b", "0.1,0.2,4,5", "-o", "out.sac", "--plot", "figs", "data/a.sac"};
    if (level) args.insert(args.begin(), {"-w", "6"});
    auto r = cli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const fc::figure f = figure("figs/out.sac.svg");
    const fc::panel* p = find_panel(f, "response");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(fc::contains(p->texts, "water level"), level);
    int across = 0;
    for (const fc::line& l : p->lines)
      if (l.dashed && l.y1 == l.y2 && l.x2 - l.x1 >= p->plot.width - 0.1) ++across;
    EXPECT_EQ(across, level ? 1 : 0);
  }
}

// A trace stamped with its event (O, KEVNM) and picked (T1, KT1): both
// traces against time since the origin, the origin marked at 0 with the
// event's name, the pick beside it.
TEST_F(InstcorPlot, MarksTheOriginAndThePicksOfTheHeader) {
  seismometer("ANMO", 1500.0, 0.2);
  constexpr int count = 1000;
  auto t = trace(cosines(ground, count, delta), delta, "ANMO", "BHZ", 0.0f);
  t.text(ts::textpos::KNETWK, "IU");
  t.real(ts::word::O, 10.0f);
  t.text(ts::textpos::KEVNM, "Okhotsk Sea", 16);
  t.real(ts::word::T0 + 1, 20.0f);
  t.text(ts::textpos::KT0 + 8, "P");
  t.write(data + "/o.sac");
  auto r = cli({"-b", "0.1,0.2,4,5", "-o", "o.out", "--plot", "figs", "data/o.sac"});
  ASSERT_EQ(r.status, 0) << r.err;
  const fc::figure f = figure("figs/o.out.svg");
  ASSERT_EQ(f.parse_error, "");
  for (const char* id : {"raw-trace", "corrected-trace"}) {
    const fc::panel* p = find_panel(f, id);
    ASSERT_NE(p, nullptr) << id;
    for (const char* text : {"Time since origin (s)", "Okhotsk Sea", "T1 P"})
      EXPECT_TRUE(fc::contains(p->texts, text)) << id << ": " << text;
    const double origin_x = p->plot.x + p->plot.width * 10.0 / ((count - 1) * delta);
    const double pick_x = p->plot.x + p->plot.width * 20.0 / ((count - 1) * delta);
    int origin = 0, pick = 0;
    for (const fc::line& l : p->lines) {
      if (l.x1 != l.x2 || l.y2 - l.y1 < p->plot.height - 0.1) continue;
      if (!l.dashed && l.colour == "#000000" && std::abs(l.x1 - origin_x) < 0.1) ++origin;
      if (l.dashed && std::abs(l.x1 - pick_x) < 0.1) ++pick;
    }
    EXPECT_EQ(origin, 1) << id;
    EXPECT_EQ(pick, 1) << id;
  }
}

// A day and a bit at 20 samples/s of a quiet record with one sample far
// above the rest: the raw panel draws the spike in its own pixel column,
// and the corrected panel (a flat response, the band wide open) too.
TEST_F(InstcorPlot, LongTraceKeepsItsLargestPeakInItsPixelColumn) {
  constexpr int count = 2'000'000;
  constexpr int spike = 1'234'567;
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 7) - 3.0f;
  samples[spike] = 5000.0f;
  response("ANMO", "resp='re = 1e9; im = 0'");
  trace_file("long.sac", "ANMO", samples);
  auto r = cli({"-b", "0.01,0.1,5,8", "-o", "long.nms", "--plot", "figs", "data/long.sac"});
  ASSERT_EQ(r.status, 0) << r.err;

  const fc::figure f = figure("figs/long.nms.svg");
  ASSERT_EQ(f.parse_error, "");
  for (const char* id : {"raw-trace", "corrected-trace"}) {
    const fc::panel* p = find_panel(f, id);
    ASSERT_NE(p, nullptr) << id;
    ASSERT_FALSE(p->line_points.empty()) << id;
    const auto [top, bottom] = extremes(*p);
    EXPECT_GE(bottom.second - top.second, 0.85 * p->plot.height) << id;
    const double spike_at = p->plot.x + p->plot.width * spike / (count - 1.0);
    EXPECT_NEAR(top.first, spike_at, 1.0) << id;
    EXPECT_LE(p->line_points.size(), static_cast<std::size_t>(2 * p->plot.width)) << id;
  }
}

TEST_F(InstcorPlot, AFigureThatCannotBeWrittenFailsItsTraceAndKeepsItsOldOutput) {
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("a.sac", "ANMO", cosines(ground, 1000, delta));
  trace_file("b.sac", "ANMO", cosines(ground, 1000, delta));
  ::mkdir((work + "/out").c_str(), 0755);
  ::mkdir((work + "/figs").c_str(), 0755);
  ::mkdir((work + "/figs/b.sac.svg").c_str(), 0755);
  ts::write_file(work + "/out/b.sac", "the output of an earlier run");
  ts::write_file(work + "/figs/a.sac.svg", "the figure of an earlier run");

  auto r = cli({"-d", "out", "--plot", "figs", "data/a.sac", "data/b.sac"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "instcor: data/b.sac: not corrected: cannot write the figure figs/b.sac.svg\n");
  EXPECT_TRUE(r.out.ends_with("1 corrected, 1 failed\n")) << r.out;
  EXPECT_EQ(ts::read_file(work + "/out/b.sac"), "the output of an earlier run");
  EXPECT_EQ(figure("figs/a.sac.svg").panels.size(), 5u);
  EXPECT_EQ(names_in(work + "/figs"), (std::vector<std::string>{"a.sac.svg", "b.sac.svg"}));
  EXPECT_TRUE(names_in(tmp).empty());

  // A directory of figures that cannot be made stops the run before any trace.
  ts::write_file(work + "/plain-file", "");
  auto blocked = cli({"-s", ".v", "--plot", "plain-file/figs", "data/a.sac"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_TRUE(blocked.err.starts_with("instcor: cannot make the directory of the figures plain-file/figs: "))
      << blocked.err;
  EXPECT_FALSE(ts::file_exists(data + "/a.sac.v"));
}

}  // namespace
