// tracehdr --plot run on SAC files built byte by byte: the figure it
// leaves, what it says, and what it keeps when it cannot draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/figures/figure_checks.h"
#include "tests/support/test_support.h"

namespace {

namespace fc = figurecheck;
namespace ts = testsupport;
using ts::word::IDEP;

constexpr int code_IVEL = 7;

ts::run_result tracehdr(std::vector<std::string> args) {
  ts::run_options o;
  o.args = std::move(args);
  o.unset_env = {"SACAUX"};
  return ts::run_program(TRACEHDR_BIN, o);
}

// A day and a bit at 20 samples/s of a quiet velocity record, with one
// sample far above the rest.
ts::sac_bytes long_record_with_one_spike() {
  std::vector<float> samples(2'000'000);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 7) - 3.0f;
  samples[1'234'567] = 5000.0f;
  ts::sac_bytes file(samples, 0.05f, 10.0f);
  file.integer(IDEP, code_IVEL).reference_time(2021, 32, 23, 59, 50, 0);
  file.text(ts::textpos::KNETWK, "XX").text(ts::textpos::KSTNM, "LONG");
  file.text(ts::textpos::KHOLE, "10").text(ts::textpos::KCMPNM, "HHZ");
  return file;
}

TEST(tracehdr_plot, DrawsALongTraceWithItsPeakTitledWithChannelAndStart) {
  ts::temp_dir dir;
  long_record_with_one_spike().write(dir.file("long.sac"), true);

  ts::run_result r = tracehdr({"--plot", dir.file("long.svg"), dir.file("long.sac")});

  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  fc::figure f = fc::parse_figure(ts::read_file(dir.file("long.svg")));
  ASSERT_EQ(f.parse_error, "");
  EXPECT_EQ(f.title, "XX.LONG.10.HHZ — 2021-02-02 00:00:00.000 UTC");
  ASSERT_EQ(f.panels.size(), 1u);
  const fc::panel& p = f.panels[0];
  EXPECT_TRUE(fc::contains(p.texts, "Time since start (s)"));
  EXPECT_TRUE(fc::contains(p.texts, "Velocity (nm/s)"));
  EXPECT_TRUE(fc::contains(p.texts, dir.file("long.sac")));

  // The values span -3 .. 5000 and fill the plot area but for its margins:
  // the line reaches the spike's height, and no more points are drawn
  // than two per pixel column.
  ASSERT_FALSE(p.line_points.empty());
  auto [top, bottom] = std::minmax_element(
      p.line_points.begin(), p.line_points.end(),
      [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_GE(bottom->second - top->second, 0.85 * p.plot.height);
  // The highest point is the spike's, in the pixel column of its time.
  double spike_at = p.plot.x + p.plot.width * 1'234'567.0 / (2'000'000 - 1);
  EXPECT_NEAR(top->first, spike_at, 1.0);
  EXPECT_LE(p.line_points.size(), static_cast<std::size_t>(2 * p.plot.width));
}

// A record stamped with its event and picked: time since the origin, the
// origin a solid line at 0 named after the event, the pick a dashed line.
TEST(tracehdr_plot, CountsTimeFromTheOriginAndMarksItAndThePicks) {
  ts::temp_dir dir;
  ts::sac_bytes file(std::vector<float>(2001, 1.0f), 0.05f, 5.0f);
  file.reference_time(2021, 32, 23, 59, 50, 0).text(ts::textpos::KNETWK, "XX").text(ts::textpos::KSTNM, "EVT");
  file.real(ts::word::O, 15.0f).text(ts::textpos::KEVNM, "Kermadec Islands", 16);
  file.real(ts::word::T0, 60.0f).text(ts::textpos::KT0, "Pn");
  file.write(dir.file("e.sac"));
  ts::run_result r = tracehdr({"--plot", dir.file("e.svg"), dir.file("e.sac")});
  ASSERT_EQ(r.status, 0) << r.err;
  fc::figure f = fc::parse_figure(ts::read_file(dir.file("e.svg")));
  ASSERT_EQ(f.panels.size(), 1u);
  const fc::panel& p = f.panels[0];
  for (const char* text : {"Time since origin (s)", "Kermadec Islands", "T0 Pn"})
    EXPECT_TRUE(fc::contains(p.texts, text)) << text;
  // The axis runs from -10 s to 90 s.
  const double origin_x = p.plot.x + p.plot.width * 10.0 / 100.0;
  const double pick_x = p.plot.x + p.plot.width * 55.0 / 100.0;
  int origin = 0, pick = 0;
  for (const fc::line& l : p.lines) {
    if (l.x1 != l.x2 || l.y2 - l.y1 < p.plot.height - 0.1) continue;
    if (!l.dashed && l.colour == "#000000" && std::abs(l.x1 - origin_x) < 0.1) ++origin;
    if (l.dashed && std::abs(l.x1 - pick_x) < 0.1) ++pick;
  }
  EXPECT_EQ(origin, 1);
  EXPECT_EQ(pick, 1);
}

TEST(tracehdr_plot, RendersAPanelThatIsNotBlank) {
  if (!fc::renderer()) GTEST_SKIP() << "rsvg-convert (Debian librsvg2-bin) is not installed";
  ts::temp_dir dir;
  ts::run_result r = tracehdr({"--plot", dir.file("cola.svg"),
                               ts::source_dir() + "/examples/data/IU.COLA.00.BHZ"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(fc::render(dir.file("cola.svg"), dir.file("cola.png")), "");
  fc::figure f = fc::parse_figure(ts::read_file(dir.file("cola.svg")));
  ASSERT_EQ(f.panels.size(), 1u);
  EXPECT_TRUE(fc::contains(f.panels[0].texts, "Amplitude (10^6 counts)"));
  fc::image img = fc::read_png(dir.file("cola.png"));
  EXPECT_GE(fc::coloured_pixels(img, f.panels[0].plot), static_cast<int>(f.panels[0].plot.width));
}

TEST(tracehdr_plot, AFileThatCannotBeReadOrWrittenIsNamedAndTheOldFigureKept) {
  ts::temp_dir dir;
  ts::sac_bytes({1, 2, 3}, 1.0f).write(dir.file("a.sac"));
  ts::write_file(dir.file("old.svg"), "old figure");
  ts::write_file(dir.file("text.sac"), std::string(700, 'x'));

  struct row {
    std::string figure, trace, message;
  };
  const row rows[] = {
      {dir.file("old.svg"), dir.file("missing.sac"), dir.file("missing.sac") + ": cannot be opened or read"},
      {dir.file("old.svg"), dir.file("text.sac"),
       dir.file("text.sac") + ": not in sac format, nor byteswapped sac format."},
      {dir.file("no/such/dir.svg"), dir.file("a.sac"), dir.file("no/such/dir.svg") + ": cannot write the figure"},
  };
  for (const row& c : rows) {
    ts::run_result r = tracehdr({"--plot", c.figure, c.trace});
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, "tracehdr: " + c.message + "\n");
    EXPECT_EQ(ts::read_file(dir.file("old.svg")), "old figure");
  }
}

TEST(tracehdr_plot, WantsOneFigureAndOneTrace) {
  ts::temp_dir dir;
  ts::sac_bytes({1}, 1.0f).write(dir.file("a.sac"));
  const std::vector<std::vector<std::string>> cases = {
      {"--plot"},
      {"--plot", dir.file("a.svg")},
      {"--plot", dir.file("a.svg"), dir.file("a.sac"), dir.file("a.sac")},
      {"-s", "--plot", dir.file("a.svg"), dir.file("a.sac")}};
  for (const auto& args : cases) {
    ts::run_result r = tracehdr(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "usage: tracehdr [-a] [-s] [-f NAME,...] [--json] [-c NAME=VALUE]... [--] FILE...\n"
                     "       tracehdr --plot FIGURE.svg TRACE\n");
    EXPECT_FALSE(ts::file_exists(dir.file("a.svg")));
  }
}

}  // namespace
