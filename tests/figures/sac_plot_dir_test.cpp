// The sac stand-in run on a command file of the kind instcor writes, with
// SAC_PLOT_DIR naming a directory: each p1 leaves its panels there as a
// figure, and the picking goes on as without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/figures/figure_checks.h"
#include "tests/support/test_support.h"

namespace {

namespace fc = figurecheck;
namespace ts = testsupport;

// Bins lie 0.25 Hz apart from 0 to 15.75 Hz, so "xlim 0.25 12.5" in the commands keeps bins 1 to
// 50 and drops bin 0, since 0 Hz has no place on a log axis.
constexpr float df = 0.25f;
constexpr int bins = 64;

ts::sac_bytes spectrum(float scale, bool rising) {
  std::vector<float> s;
  for (int k = 0; k < bins; ++k)
    s.push_back(scale * (rising ? 1.0f + static_cast<float>(k) : 1.0f / (1.0f + static_cast<float>(k))));
  return ts::sac_bytes(s, df, 0.0f);
}

// A seismogram has a reference time; the spectra instcor writes have none.
ts::sac_bytes seismogram() {
  // A sawtooth from -25 to 24 that repeats every 0.5 s. With B at 2 s the 500 samples end at 6.99
  // s, so 6 is a second the axis can show.
  std::vector<float> s;
  for (int k = 0; k < 500; ++k) s.push_back(static_cast<float>((k % 50) - 25));
  ts::sac_bytes file(s, 0.01f, 2.0f);
  file.reference_time(2013, 144, 5, 40, 9, 19);
  return file;
}

// One run holds two p1 commands: the first draws both spectra on log axes, the second the trace,
// after the limits and the log axes are undone. ppk then takes its picks from standard input, and
// w over stores them in trace.sac.
const std::string commands =
    " bd x\n qdp off\n pause\n r specd.abc           specr.abc\n xlim 0.25 12.5\n xlog\n ylog\n"
    " p1\n pause\n r trace.sac\n xlim off\n xlin\n ylin\n p1\n ppk\n w over\n";

class sac_plot_dir : public ::testing::Test {
 protected:
  ts::temp_dir dir;

  void SetUp() override {
    spectrum(1.0f, true).write(dir.file("specd.abc"));
    spectrum(100.0f, false).write(dir.file("specr.abc"));
    seismogram().write(dir.file("trace.sac"));
    ts::write_file(dir.file("smac.abc"), commands);
  }

  ts::run_result run_sac(const std::vector<std::pair<std::string, std::string>>& extra_env) {
    ts::run_options o;
    o.args = {"smac.abc"};
    // The answers to ppk: 0.3 is read back from T0 and 13.0 from T3, as typed, although both lie
    // outside the trace's 2 to 6.99 s.
    o.input = "0.3 1.0 10.1 13.0\n";
    o.cwd = dir.path();
    o.set_env = {{"SACAUX", ts::sacaux_dir()}};
    o.set_env.insert(o.set_env.end(), extra_env.begin(), extra_env.end());
    // Keeps a SAC_PLOT_DIR of the caller's own environment out of the run that must leave no
    // figure. When a test passes one, the name stands in both lists and the set value has to win.
    o.unset_env = {"SAC_PLOT_DIR"};
    return ts::run_program(SAC_BIN, o);
  }
};

TEST_F(sac_plot_dir, EachPlotLeavesAFigureWithAPanelPerFile) {
  ts::run_result r = run_sac({{"SAC_PLOT_DIR", dir.path()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  fc::figure spectra = fc::parse_figure(ts::read_file(dir.file("p1-1.svg")));
  ASSERT_EQ(spectra.parse_error, "");
  EXPECT_EQ(spectra.title, "sac p1, plot 1");
  ASSERT_EQ(spectra.panels.size(), 2u);
  // Panels come in the order of the names after r. The first pair gives the list its element type,
  // so the second can be bare braces.
  for (const auto& [p, name] : {std::pair{spectra.panels[0], "specd.abc"}, {spectra.panels[1], "specr.abc"}}) {
    EXPECT_TRUE(fc::contains(p.texts, name)) << name;
    EXPECT_TRUE(fc::contains(p.texts, "Frequency (Hz)")) << name;
    EXPECT_TRUE(fc::contains(p.texts, "Amplitude")) << name;
    EXPECT_TRUE(fc::contains(p.texts, "1")) << name;  // a decade of the log-log axes
    EXPECT_TRUE(fc::contains(p.texts, "10")) << name;
    EXPECT_FALSE(p.line_points.empty()) << name;
  }

  fc::figure trace = fc::parse_figure(ts::read_file(dir.file("p1-2.svg")));
  ASSERT_EQ(trace.parse_error, "");
  ASSERT_EQ(trace.panels.size(), 1u);
  EXPECT_TRUE(fc::contains(trace.panels[0].texts, "Time (s)"));
  EXPECT_TRUE(fc::contains(trace.panels[0].texts, "Amplitude (counts)"));
  EXPECT_TRUE(fc::contains(trace.panels[0].texts, "2"));  // B, the first second shown
  EXPECT_TRUE(fc::contains(trace.panels[0].texts, "6"));

  // The picks are stored as they are without figures.
  EXPECT_EQ(ts::real_at(ts::read_file(dir.file("trace.sac")), 4 * ts::word::T0), 0.3f);
}

TEST_F(sac_plot_dir, PanelsRenderNotBlank) {
  if (!fc::renderer()) GTEST_SKIP() << "rsvg-convert (Debian librsvg2-bin) is not installed";
  ASSERT_EQ(run_sac({{"SAC_PLOT_DIR", dir.path()}}).status, 0);
  ASSERT_EQ(fc::render(dir.file("p1-1.svg"), dir.file("p1-1.png")), "");
  fc::figure f = fc::parse_figure(ts::read_file(dir.file("p1-1.svg")));
  fc::image img = fc::read_png(dir.file("p1-1.png"));
  ASSERT_EQ(f.panels.size(), 2u);
  // A curve that crosses the panel colours roughly a pixel or more in each column, so half the
  // plot width is a low bar for a drawn curve.
  for (const fc::panel& p : f.panels)
    EXPECT_GE(fc::coloured_pixels(img, p.plot), static_cast<int>(p.plot.width / 2)) << p.id;
}

TEST_F(sac_plot_dir, WithoutItOrWhereNoFigureCanBeWrittenThePickingGoesOn) {
  ts::run_result plain = run_sac({});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_FALSE(ts::file_exists(dir.file("p1-1.svg")));

  ts::run_result missing = run_sac({{"SAC_PLOT_DIR", dir.file("missing")}});
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.err, "cannot write the figure " + dir.file("missing") + "/p1-1.svg, skipped\n" +
                             "cannot write the figure " + dir.file("missing") + "/p1-2.svg, skipped\n");
  EXPECT_EQ(missing.out, plain.out);
  // 12 bytes are three 4-byte header words, so this is T3, the last number typed.
  EXPECT_EQ(ts::real_at(ts::read_file(dir.file("trace.sac")), 4 * ts::word::T0 + 12), 13.0f);
}

}  // namespace
