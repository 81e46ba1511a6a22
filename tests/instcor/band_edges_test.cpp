// The band edges: found from the response, picked in SAC, typed, and
// converted to bins.
#include "instcor/band_edges.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "instcor/run.h"
#include "instcor/scratch_guard.h"
#include "tests/instcor/terminal_capture.h"
#include "tests/support/test_support.h"
#include "traceio/sac.h"

namespace {

using instcor::cfloat;
using instcor_test::terminal_capture;
namespace ts = testsupport;

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_value = std::numeric_limits<float>::infinity();

// Stands whole in the expected outputs below, blanks and line feeds included, because the tests
// compare everything that was printed.
const std::string warning =
    " \n response function is not well-behaved.\n edges found are not reliable.\n \n";

// The text expected when the warning is printed n times in a row; for zero it is empty.
std::string warnings(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += warning;
  return text;
}

const std::string short_dialogue =
    " \n"
    " interactive (2) filtering or\n"
    " predetermined filtering (3)?\n"
    " P.S. intereactive is probably broken\n"
    " \n";

const std::string long_dialogue =
    " \n"
    " the instrument response is significant in a limited\n"
    " frequency band. Do you want \n"
    " interactive filtering (2) or predetermined\n"
    " filtering (3)?\n"
    " \n"
    " P.S. interactive hasn't been used in a long time\n"
    "      and may be broken\n"
    " \n"
    " (* interactive filtering pops up a sac-ppk window,\n"
    " in which u pick 4 freqs (T0-T3); deconvolution\n"
    " is retained between T1 and T2, tapers to zero are\n"
    " applied between T1 and T0 and between T2 and T3)\n"
    " \n"
    " (* predetermined filtering asks for 2 low frequency\n"
    " taper edges and for 2 high frequency taper edges)\n"
    " \n";

// Sets the global information level for one scope and puts the old one back at its end, also when
// a test returns early, so no level leaks into the next test.
class info_level {
 public:
  explicit info_level(int level) : saved_(instcor::information) { instcor::information = level; }
  ~info_level() { instcor::information = saved_; }

 private:
  int saved_;
};

using edges_t = std::array<int, 4>;

// Bins count from 1 while the vector counts from 0, so bin k is element k - 1. The imaginary part
// is zero, which makes the size of each element the given amplitude.
std::vector<cfloat> response(int nhalf, const std::function<float(int)>& amplitude) {
  std::vector<cfloat> r;
  for (int k = 1; k <= nhalf; ++k) r.emplace_back(amplitude(k), 0.0f);
  return r;
}

struct getedges_result {
  std::string out;
  int option = 0;
  edges_t edges{};
};

// Runs the search with the input as typed answers and collects what it prints. The level and the
// capture must both stand before the call, and they are undone when the function returns.
getedges_result run_getedges(const std::vector<cfloat>& r, std::string_view input, int info = 0) {
  info_level level(info);
  terminal_capture terminal(input);
  getedges_result result;
  instcor::getedges(static_cast<int>(r.size()), r.data(), result.option, result.edges.data());
  result.out = terminal.output();
  return result;
}

TEST(Maxr, KeepsTheFirstOfEqualPeaksAndIgnoresNotANumber) {
  // The sizes are 1, not a number, 3, about 2.24, 3 and 0.5. The first 3 wins over the later one,
  // and its bin is 3 because bins count from 1.
  const std::vector<cfloat> r = {{1, 0}, {nan_value, 0}, {0, -3}, {2, 1}, {3, 0}, {-0.5f, 0}};
  float amax = -1;
  int kmax = -1;
  instcor::maxr(r.data(), static_cast<int>(r.size()), amax, kmax);
  EXPECT_EQ(amax, 3.0f);
  EXPECT_EQ(kmax, 3);
}

TEST(Maxr, LeavesThePeakBinAloneWithoutAPositiveAmplitude) {
  const std::vector<cfloat> r = {{0, 0}, {nan_value, nan_value}, {0, 0}};
  float amax = -1;
  // The peak bin is written only when some amplitude is above zero, so 77 has to survive. A caller
  // that may meet such a response must set the bin beforehand.
  int kmax = 77;
  instcor::maxr(r.data(), static_cast<int>(r.size()), amax, kmax);
  EXPECT_EQ(amax, 0.0f);
  EXPECT_EQ(kmax, 77);
}

TEST(GetedgesDialogue, LongFormAtInfoLevelOne) {
  // The amplitude of 0.5 lies above all thresholds of the peak of 1, so the search gives no
  // warning and the output ends with the prompt.
  const auto result = run_getedges(response(64, [](int k) { return k == 10 ? 1.0f : 0.5f; }), "2\n", 1);
  EXPECT_EQ(result.out, long_dialogue + "give option: ");
  EXPECT_EQ(result.option, 2);
}

TEST(GetedgesDialogue, ShortFormAtAnyOtherLevel) {
  // The long form belongs to level 1 exactly; a higher level does not bring it either.
  for (int info : {0, 2, -1}) {
    const auto result = run_getedges(response(64, [](int k) { return k == 10 ? 1.0f : 0.5f; }), "3\n", info);
    EXPECT_EQ(result.out, short_dialogue + "give option: ") << "info " << info;
    EXPECT_EQ(result.option, 3);
  }
}

TEST(GetedgesDialogue, RefusesOtherOptionsWithoutRepeatingTheExplanation) {
  // Of the line "0 3" the first item alone counts: 0 is refused, and the 3 behind it is dropped,
  // not taken as the next answer.
  const auto result = run_getedges(response(64, [](int k) { return k == 10 ? 1.0f : 0.5f; }),
                                   "1\n4\n0 3\n2\n");
  const std::string again = "not a valid option, again:\n";
  EXPECT_EQ(result.out, short_dialogue + "give option: " + again + "give option: " + again +
                            "give option: " + again + "give option: ");
  EXPECT_EQ(result.option, 2);
}

TEST(GetedgesDialogue, UnreadableOptionEndsTheRun) {
  const std::vector<cfloat> r = response(8, [](int k) { return float(k); });
  // The exit check runs its statement in a child process, so the end of the run does not end the
  // tests.
  EXPECT_EXIT(ts::as_main([&] { run_getedges(r, "two\n"); }), testing::ExitedWithCode(2), "input error");
}

// One response and what the search must make of it: the number of bins, the amplitude of each bin
// counted from 1, the four edges in rising order of frequency, and how many times the warning is
// printed.
struct edge_case {
  const char* name;
  int nhalf;
  std::function<float(int)> amplitude;
  edges_t edges;
  int warnings;
};

// A peak of 6.75, where only the product first puts an amplitude of
// exactly 1 % of it at the threshold.
constexpr float peak = 6.75f;
const float at_1 = 0.01f * peak, at_10 = 0.1f * peak, at_01 = 0.001f * peak;

// The low edges are the first bins to reach 1 % and 10 % of the peak; the high edges are the last
// bins before the response drops below 1 % and 0.1 %. A response that stays high ends at nhalf -
// 1, as in 63 of 64. The band ends at the first drop even before the peak: a dip at bin 8 gives 7,
// although the peak is at 12.
const edge_case edge_cases[] = {
    {"rising 1 % at 40, 10 % at 55, peak 200, falling at 900 and 1200", 2049,
     [](int k) {
       // With a peak of 1 the thresholds are 0.01, 0.1 and 0.001. Bin 40 rises to 0.05 and bin 55
       // to 0.5; bin 899 is the last above 0.01, and bin 1199 the last above 0.001.
       if (k < 40) return 0.005f;
       if (k < 55) return 0.05f;
       if (k < 200) return 0.5f;
       if (k == 200) return 1.0f;
       if (k < 900) return 0.5f;
       if (k < 1200) return 0.005f;
       return 0.0001f;
     },
     {40, 55, 899, 1199}, 0},
    {"above 10 % from bin 1, peak at 10", 64,
     [](int k) { return k == 10 ? 1.0f : k < 30 ? 0.5f : 0.0001f; }, {1, 1, 29, 29}, 0},
    {"peak at bin 1", 64, [](int k) { return k == 1 ? 1.0f : k < 30 ? 0.5f : 0.0001f; },
     {1, 1, 29, 29}, 2},
    {"above 1 % up to nhalf", 64, [](int k) { return k < 5 ? 0.005f : k == 10 ? 1.0f : 0.5f; },
     {5, 5, 63, 63}, 0},
    {"zero everywhere", 16, [](int) { return 0.0f; }, {1, 1, 0, 0}, 4},
    {"amplitudes exactly at the thresholds", 64,
     [](int k) {
       if (k < 10) return 0.5f * at_1;
       // An amplitude equal to the threshold counts as having reached it, so the edge is this bin
       // and not the next.
       if (k == 10) return at_1;
       if (k < 20) return 0.5f * at_10;
       if (k == 20) return at_10;
       if (k == 21) return peak;
       // Bins 22 to 40 sit exactly on 1 % and still belong to the clean band; the next ten sit
       // exactly on 0.1 % and belong to the taper.
       if (k <= 40) return at_1;
       if (k <= 50) return at_01;
       return 0.5f * at_01;
     },
     {10, 20, 40, 50}, 0},
    {"amplitudes just below the thresholds", 64,
     [](int k) {
       if (k < 10) return 0.5f * at_1;
       // One float step below the threshold is enough to miss it, which moves the first edge from
       // 10 to 11.
       if (k == 10) return std::nextafter(at_1, 0.0f);
       if (k < 20) return 0.5f * at_10;
       // The second edge moves on to bin 21, which is the peak itself.
       if (k == 20) return std::nextafter(at_10, 0.0f);
       if (k == 21) return peak;
       if (k <= 40) return at_1;
       // These bins now miss 0.1 %, so the outer high edge falls back to 40 and there is no taper
       // at that end.
       if (k <= 50) return std::nextafter(at_01, 0.0f);
       return 0.5f * at_01;
     },
     {11, 21, 40, 40}, 1},
    {"a dip below 1 % before the peak ends the clean band", 64,
     [](int k) { return k < 5 ? 0.001f : k == 8 ? 0.0001f : k == 12 ? 1.0f : 0.5f; },
     {5, 5, 7, 7}, 0},
};

TEST(GetedgesSearch, FindsTheBandAndWarnsAboutUnreliableEdges) {
  for (const edge_case& c : edge_cases) {
    const auto result = run_getedges(response(c.nhalf, c.amplitude), "3\n");
    EXPECT_EQ(result.edges, c.edges) << c.name;
    // The whole output is compared, so the warnings must come after the prompt and nothing else
    // may be printed.
    EXPECT_EQ(result.out, short_dialogue + "give option: " + warnings(c.warnings)) << c.name;
  }
}

// A spectrum with bins df apart, where bin k stands for the frequency (k - 1) * df, with four
// frequencies and the bins they must become.
struct conversion_case {
  const char* name;
  float df;
  int nhalf;
  float T[4];
  edges_t edges;
};

// Low frequencies go to the first bin at or above them, high ones to the last at or below. With df
// 0.25, 0.3 gives bin 3 (0.5) and 10.1 gives bin 41 (10.0). Results stay within 1 and nhalf, and
// the second edge is raised to the first, as 9 and 9 for 2.0 and 1.0. In single precision 0.3 /
// 0.1 is exactly 3 and gives bin 4; in double the same floats give 3.00000007, which would round
// up to bin 5.
const conversion_case conversion_cases[] = {
    {"bins at or inside the frequencies", 0.25f, 1025, {0.3f, 1.0f, 10.1f, 13.0f}, {3, 5, 41, 53}},
    {"no low taper, high edges in one gap", 0.25f, 1025, {1.0f, 1.0f, 10.1f, 10.2f}, {5, 5, 41, 41}},
    {"empty clean band", 0.25f, 1025, {0.3f, 1.1f, 1.2f, 13.0f}, {3, 6, 5, 53}},
    {"T0 at and below zero", 0.25f, 1025, {-3.0f, 0.0f, 10.0f, 13.0f}, {1, 1, 41, 53}},
    {"T1 below T0", 0.25f, 1025, {2.0f, 1.0f, 10.0f, 13.0f}, {9, 9, 41, 53}},
    {"single-precision products and quotients", 0.1f, 1025, {0.3f, 0.3f, 0.7f, 0.7f}, {4, 4, 8, 8}},
    {"beyond the Nyquist frequency", 0.25f, 1025, {300.0f, 400.0f, 300.0f, 257.0f},
     {1025, 1025, 1025, 1025}},
    {"last bin exactly", 0.25f, 1025, {256.0f, 256.0f, 256.0f, 255.9f}, {1025, 1025, 1025, 1024}},
    {"huge", 0.25f, 1025, {3e38f, inf_value, 1e30f, inf_value}, {1025, 1025, 1025, 1025}},
    {"negative and undefined", 0.25f, 1025, {-1e30f, -12345.0f, -12345.0f, -inf_value}, {1, 1, 1, 1}},
    {"not a number", 0.25f, 1025, {nan_value, nan_value, nan_value, nan_value}, {1, 1, 1, 1}},
    {"T1 not a number keeps k0", 0.25f, 1025, {2.0f, nan_value, 10.0f, 13.0f}, {9, 9, 41, 53}},
};

TEST(EdgesFromFrequencies, ConvertsAndLimitsToTheSpectrum) {
  for (const conversion_case& c : conversion_cases) {
    // Starts from zeros, which are no valid bins, so an edge left unset would show.
    edges_t edges{};
    instcor::edges_from_frequencies(c.df, c.nhalf, c.T, edges.data());
    EXPECT_EQ(edges, c.edges) << c.name;
  }
}

// A typed line, the four frequencies it must give back, the messages that follow the question, and
// the resulting bins.
struct typed_case {
  const char* name;
  const char* input;
  float T[4];
  std::string messages;
  edges_t edges;
};

// The low taper from 0.8 to 1.0 is just wide enough and the one from 0.9 to 1.0 is not; at the
// high end 10.0 to 12.0 passes and 10.0 to 11.0 does not.
const std::string bottom = " need a larger bottom-width for taper.\n";
const std::string top = " need a larger top-width for taper.\n";

// A message does not stop the conversion or ask again: each band still gets its bins. Equal T1 and
// T2 draw the warning even on a bin, where both edges are 5. Between bins, 1.1 is rounded up to 6
// and down to 5, so the clean band is empty.
const typed_case typed_cases[] = {
    {"sound band", "0.3 1.0 10.1 13.0\n", {0.3f, 1.0f, 10.1f, 13.0f}, "", {3, 5, 41, 53}},
    {"both tapers narrow", "0.9, 1.0, 10.0, 11.0\n", {0.9f, 1.0f, 10.0f, 11.0f}, bottom + top,
     {5, 5, 41, 45}},
    {"widths exactly enough", "0.8 1.0 10.0 12.0\n", {0.8f, 1.0f, 10.0f, 12.0f}, "", {5, 5, 41, 49}},
    {"T0 above T1", "2.0 1.0 10.0 13.0\n", {2.0f, 1.0f, 10.0f, 13.0f}, warning + bottom,
     {9, 9, 41, 53}},
    {"T2 above T3", "0.3 1.0 13.0 10.0\n", {0.3f, 1.0f, 13.0f, 10.0f}, top + warning,
     {3, 5, 53, 41}},
    {"T2 equal to T1 on a bin", "0.3 1.0 1.0 13.0\n", {0.3f, 1.0f, 1.0f, 13.0f}, warning,
     {3, 5, 5, 53}},
    {"T2 equal to T1 between bins", "0.3 1.1 1.1 13.0\n", {0.3f, 1.1f, 1.1f, 13.0f}, warning,
     {3, 6, 5, 53}},
    {"four lines", "0.3\n1.0\n10.1\n13.0\n", {0.3f, 1.0f, 10.1f, 13.0f}, "", {3, 5, 41, 53}},
};

TEST(Readedges, WarnsAndConvertsTheTypedBand) {
  for (const typed_case& c : typed_cases) {
    info_level level(0);
    terminal_capture terminal(c.input);
    edges_t edges{};
    float T[4] = {};
    instcor::readedges(0.25f, 1025, edges.data(), T);
    EXPECT_EQ(terminal.output(), " give T0, T1, T2, T3:\n" + c.messages) << c.name;
    EXPECT_EQ(edges, c.edges) << c.name;
    // The frequencies come back as typed even when the bins were adjusted: with T0 of 2.0, T1
    // stays 1.0 although its bin is raised to 9.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(T[i], c.T[i]) << c.name << " T" << i;
  }
}

TEST(Readedges, ExplainsTheEdgesAtInfoLevelOne) {
  // At this level the explanation comes before the question, and a sound band adds nothing after
  // it.
  info_level level(1);
  terminal_capture terminal("0.3 1.0 10.1 13.0\n");
  edges_t edges{};
  float T[4] = {};
  instcor::readedges(0.25f, 1025, edges.data(), T);
  EXPECT_EQ(terminal.output(),
            " T0 and T1 are lower and low frequency for\n"
            " taper edges at low frequency edge of spectrum.\n"
            " T2 and T3 are high and higher frequency for\n"
            " taper edges at high frequency edge of spectrum.\n"
            " give T0, T1, T2, T3:\n");
}

// chooseedges with a stand-in for sac first on PATH that keeps its
// arguments and the command file it was given. The test writes the
// trace-spectrum file with the picks itself.
class Chooseedges : public ::testing::Test {
 protected:
  Chooseedges() {
    static int serial = 0;
    char name[16];
    // Builds a name of six characters, short enough for the eight of a user name. It joins the
    // process number with a counter, so tests in one process and in processes running side by side
    // do not share files in /tmp; the mask keeps five hexadecimal digits.
    std::snprintf(name, sizeof name, "e%05x", static_cast<unsigned>(::getpid() * 16 + serial++) & 0xfffffu);
    user = name;
    ::mkdir(dir.file("bin").c_str(), 0755);
    // The script writes its arguments one to a line and copies the file named by the first. The
    // test can then see what sac was given, and the absence of the arguments file shows that it
    // was not started.
    ts::write_script(dir.file("bin/sac"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir.file("args") +
                                              "'\ncat \"$1\" > '" + dir.file("commands") + "'\n");
    // The old search path is kept for the destructor and also stays behind the new directory,
    // because the script itself needs cat. An unset path is taken as empty.
    saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.file("bin") + ":" + saved_path).c_str(), 1);
    ::setenv("SACAUX", ts::sacaux_dir().c_str(), 1);
    // Names can come round again, so files left by an earlier process are removed before the test
    // starts.
    remove_scratch();
  }
  ~Chooseedges() override {
    ::setenv("PATH", saved_path.c_str(), 1);
    remove_scratch();
  }

  std::string scratch(const char* prefix) const { return std::string("/tmp/") + prefix + user; }
  void remove_scratch() const {
    // Removing a symbolic link removes the link and not the file it points to, so the link test
    // leaves its target alone here. A missing file is no error.
    for (const char* p : {"smac.", "specd.", "specr."}) std::remove(scratch(p).c_str());
  }

  // The trace spectrum as the driver leaves it (written by the run, or,
  // with by_the_run false, found in place), with the picks SAC stored.
  void write_trace_spectrum(const std::vector<std::pair<const char*, float>>& picks,
                            bool by_the_run = true) const {
    const float samples[4] = {1, 2, 3, 4};
    int nerr = 0;
    if (by_the_run) {
      // Clearing the name before the write and checking the file after it is what makes it a file
      // of this run. Without the two steps chooseedges refuses it, as a later test shows.
      ASSERT_TRUE(instcor::clear_scratch_name(scratch("specd.")).ok());
    }
    traceio::wsac1(scratch("specd."), samples, 4, 0.0f, 0.25f, nerr);
    if (by_the_run) {
      ASSERT_TRUE(instcor::check_scratch_written(scratch("specd."), nerr == 0).ok());
    }
    // The picks go into the header in memory, and the write below stores them with the samples
    // under the same name. The check has been made by then, so this second write must leave the
    // file one that the run still accepts.
    for (const auto& [field, value] : picks) traceio::setfhv(field, value, nerr);
    traceio::wsac0(scratch("specd."), nullptr, samples, nerr);
    ASSERT_EQ(nerr, 0);
  }

  ts::temp_dir dir;
  std::string user;
  std::string saved_path;
};

TEST_F(Chooseedges, RunsSacOnTheCommandFileAndConvertsThePicks) {
  write_trace_spectrum({{"T0", 0.3f}, {"T1", 1.0f}, {"T2", 10.1f}, {"T3", 13.0f}});
  info_level level(1);
  terminal_capture terminal;
  // The bins passed in set the limits of the plot, (2 - 1) * 0.25 = 0.25 and 41 * 0.25 = 10.25,
  // and are then replaced by those of the picks.
  edges_t edges = {2, 9, 30, 41};
  float T[4] = {};
  instcor::chooseedges(freeform::fixed_text<8>(user), 0.25f, 1025, edges.data(), T);

  EXPECT_EQ(terminal.output(),
            " \n"
            " A sac ppk-window will be opened now.\n"
            " Pick 4 frequencies, T0,T1,T2 and T3,\n"
            " in the top window\n"
            " Then quit SAC\n"
            " \n"
            " sac /tmp/smac." + user + "        \n");
  // The command file is the single argument, and its name comes without the blanks that pad the
  // user name in the echoed line.
  EXPECT_EQ(ts::read_file(dir.file("args")), scratch("smac.") + "\n");
  // The user name fills six of its eight characters, so two of these blanks are its padding.
  const std::string blanks3 = "   ";
  EXPECT_EQ(ts::read_file(dir.file("commands")),
            " bd x\n qdp off\n pause\n"
            " r " + scratch("specd.") + blanks3 + scratch("specr.") + blanks3 + "\n"
            " xlim  0.25 10.25\n"
            " xlog\n ylog\n p1\n pause\n ppk\n w over\n");
  // The command file is still there after the call, with the text that sac was given.
  EXPECT_EQ(ts::read_file(scratch("smac.")), ts::read_file(dir.file("commands")));
  EXPECT_EQ(edges, (edges_t{3, 5, 41, 53}));
  EXPECT_EQ(T[0], 0.3f);
  EXPECT_EQ(T[3], 13.0f);
}

TEST_F(Chooseedges, AsksToGoOnForAMissingPickAndWarnsAboutItsOrder) {
  // T2 is left out, so its header field stays undefined; the typed "y" below answers the question
  // whether to go on.
  write_trace_spectrum({{"T0", 0.3f}, {"T1", 1.0f}, {"T3", 13.0f}});
  info_level level(0);
  terminal_capture terminal("y\n");
  edges_t edges = {2, 9, 30, 41};
  float T[4] = {};
  instcor::chooseedges(freeform::fixed_text<8>(user), 0.25f, 1025, edges.data(), T);

  EXPECT_EQ(terminal.output(), " \n \n sac /tmp/smac." + user +
                                   "        \n"
                                   " error: *** when accessing               T2\n"
                                   "continue? (y/n): " +
                                   warning);
  // The undefined value is handed on as the frequency. Being negative it becomes bin 1, below the
  // 5 of T1, and this wrong order brings the warning.
  EXPECT_EQ(T[2], -12345.0f);
  EXPECT_EQ(edges, (edges_t{3, 5, 1, 53}));
}

TEST_F(Chooseedges, RefusesASymbolicLinkAtTheCommandFileName) {
  write_trace_spectrum({{"T0", 0.3f}, {"T1", 1.0f}, {"T2", 10.1f}, {"T3", 13.0f}});
  const std::string target = dir.file("victim");
  ts::write_file(target, "keep me\n");
  // The link stands where the command file would be written, so following it would overwrite the
  // target.
  ASSERT_EQ(::symlink(target.c_str(), scratch("smac.").c_str()), 0);
  edges_t edges = {2, 9, 30, 41};
  float T[4] = {};
  EXPECT_EXIT(ts::as_main([&] { instcor::chooseedges(freeform::fixed_text<8>(user), 0.25f, 1025, edges.data(), T); }),
              testing::ExitedWithCode(1),
              "instcor: cannot use the scratch file /tmp/smac\\." + user + ": it is a symbolic link");
  // The target keeps its text and sac was not started, so the refusal came before both the write
  // and the run.
  EXPECT_EQ(ts::read_file(target), "keep me\n");
  EXPECT_FALSE(ts::file_exists(dir.file("args")));
}

TEST_F(Chooseedges, ReadsThePicksOnlyFromTheTraceSpectrumOfTheRun) {
  // Picks the run must not take: a spectrum left by an earlier run, and one
  // that other users could have written into.
  struct Case {
    const char* what;
    bool by_the_run;
    mode_t mode;
    const char* why;
  } cases[] = {
      {"earlier run", false, 0644, "it is not the file this run wrote"},
      {"open to writing", true, 0664, "other users may write it"},
  };
  // The first case has ordinary permissions, so only its origin can be the reason to refuse it;
  // the second is a file of this run, so only its mode can be.
  for (const Case& c : cases) {
    write_trace_spectrum({{"T0", 0.3f}, {"T1", 1.0f}, {"T2", 10.1f}, {"T3", 13.0f}}, c.by_the_run);
    // Set after the writing because the mode of a new file depends on the umask of whoever runs
    // the tests.
    ASSERT_EQ(::chmod(scratch("specd.").c_str(), c.mode), 0);
    edges_t edges = {2, 9, 30, 41};
    float T[4] = {};
    EXPECT_EXIT(
        ts::as_main([&] { instcor::chooseedges(freeform::fixed_text<8>(user), 0.25f, 1025, edges.data(), T); }),
        testing::ExitedWithCode(1),
                "instcor: cannot use the scratch file /tmp/specd\\." + user + ": " + c.why)
        << c.what;
  }
}

TEST_F(Chooseedges, CommandFileThatCannotBeCreatedEndsTheRun) {
  // A user name with a slash puts the file in a directory that does not exist.
  const freeform::fixed_text<8> bad_user(user.substr(0, 5) + "/x");
  edges_t edges = {2, 9, 30, 41};
  float T[4] = {};
  // A file that cannot be created ends the run with status 2, while a scratch file that is refused
  // ends it with 1.
  EXPECT_EXIT(ts::as_main([&] { instcor::chooseedges(bad_user, 0.25f, 1025, edges.data(), T); }),
              testing::ExitedWithCode(2), "cannot create the sac command file /tmp/smac\\.");
  EXPECT_FALSE(ts::file_exists(dir.file("args")));
}

}  // namespace
