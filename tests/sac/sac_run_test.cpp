// Runs the sac stand-in on command files of the form instcor writes, in a
// fresh directory with two small spectra, and checks the dialogue, the plot,
// the exit status and the bytes of the files written back.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace ts = testsupport;

namespace {

// With 64 bins of 0.25 Hz the spectra run from 0 to 63 * 0.25 = 15.75 Hz, the last tick expected
// where no limits hold. 0.25 is exact in binary, so the frequencies carry no rounding error.
constexpr float df = 0.25f;
constexpr int bins = 64;
// The read command names this file first, which puts it on top, where the picks are stored.
const std::string trace_name = "specd.abc";
const std::string response_name = "specr.abc";
// The one line of input a run needs: four frequencies answering the pick prompt.
const std::string picks = "0.3 1.0 10.1 13.0\n";
// Files written back are expected in the machine's own byte order, whatever order they were read
// in.
const bool machine_big_endian = std::endian::native == std::endian::big;

// The trace spectrum rises with frequency, the response falls.
ts::sac_bytes trace_spectrum() {
  // The values run from 1 at 0 Hz to 64 at 15.75 Hz.
  std::vector<float> s;
  for (int k = 0; k < bins; ++k) s.push_back(1.0f + static_cast<float>(k));
  return ts::sac_bytes(s, df, 0.0f);
}
ts::sac_bytes response_spectrum() {
  // The values run from 100 at 0 Hz down to 100 / 64 = 1.5625 at the last bin.
  std::vector<float> s;
  for (int k = 0; k < bins; ++k) s.push_back(100.0f / (1.0f + static_cast<float>(k)));
  return ts::sac_bytes(s, df, 0.0f);
}

// Builds the file expected after picking. The four times take consecutive header words, and their
// labels T0 to T3 lie 8 bytes apart. The file comes in by value, so the caller's spectrum stays as
// it was.
ts::sac_bytes with_picks(ts::sac_bytes file, float t0, float t1, float t2, float t3) {
  file.real(ts::word::T0, t0).real(ts::word::T0 + 1, t1).real(ts::word::T0 + 2, t2);
  file.real(ts::word::T0 + 3, t3);
  for (int i = 0; i < 4; ++i) file.text(ts::textpos::KT0 + 8 * i, "T" + std::to_string(i));
  return file;
}

// Fills the name with blanks to 20 characters, so specd.abc gets 11. A name must not be longer
// than 20, since the unsigned subtraction would wrap around.
std::string padded(const std::string& name) { return name + std::string(20 - name.size(), ' '); }

// The command file instcor writes, with the three axis lines replaceable.
std::vector<std::string> instcor_lines(
    const std::string& axes_lines = " xlim 0.25 12.5\n xlog\n ylog\n") {
  std::string read_line = " r " + padded(trace_name) + padded(response_name) + "\n";
  // Tests change this list by position: index 3 is the read line and index 5 the plot command.
  // Keep those places when adding or removing lines.
  return {" bd x\n", " qdp off\n", " pause\n", read_line,  axes_lines,
          " p1\n",   " pause\n",   " ppk\n",   " w over\n"};
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l;
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A line counts when a newline ends it; text after the last newline is dropped.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::string trimmed(const std::string& s) {
  // A string that is empty or all blanks has no first non-blank, which gives an empty result.
  // Other white space is kept.
  std::size_t a = s.find_first_not_of(' ');
  std::size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

class SacRun : public ::testing::Test {
 protected:
  ts::temp_dir dir;

  void write_spectra(bool big_endian = false) {
    trace_spectrum().write(dir.file(trace_name), big_endian);
    response_spectrum().write(dir.file(response_name), big_endian);
  }

  ts::run_result run_sac(const std::string& commands, const std::string& input) {
    ts::write_file(dir.file("smac.abc"), commands);
    ts::run_options o;
    o.args = {"smac.abc"};
    o.input = input;
    o.cwd = dir.path();
    o.set_env = {{"SACAUX", ts::sacaux_dir()}};
    return ts::run_program(SAC_BIN, o);
  }

  std::string bytes_of(const std::string& name) { return ts::read_file(dir.file(name)); }
};

// The lines of the panel that follows the line naming the file.
std::vector<std::string> panel_of(const std::string& out, const std::string& name) {
  std::vector<std::string> lines = lines_of(out);
  // Takes up to 18 lines after the name, indexes i + 1 to i + 18. Fewer come back when the output
  // ends early, and none when the name is missing, so callers check the size before they index.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (trimmed(lines[i]) == name)
      return {lines.begin() + static_cast<long>(i) + 1,
              lines.begin() + static_cast<long>(std::min(lines.size(), i + 19))};
  return {};
}

// The text in what becomes part of the test's name, so it is limited to letters, digits and
// underscores.
struct run_form {
  const char* what;
  bool big_endian_input;
  bool upper_case_commands;
};
// GoogleTest finds this overload and prints the name instead of the bytes of the struct.
void PrintTo(const run_form& c, std::ostream* os) { *os << c.what; }

class PickingRun : public SacRun, public ::testing::WithParamInterface<run_form> {};

// Every command word and keyword in capitals; the file names as they are.
std::string upper_case_commands(const std::vector<std::string>& lines) {
  std::string text;
  for (std::string line : lines) {
    // In the read line the first two characters, " r", are changed and the rest is left, because
    // the case of file names matters. The other lines are changed in full.
    std::size_t end = line.rfind(" r ", 0) == 0 ? 2 : line.size();
    // toupper is defined for unsigned char values and EOF, hence the cast before the call.
    for (std::size_t i = 0; i < end; ++i)
      line[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
    text += line;
  }
  return text;
}

TEST_P(PickingRun, StoresThePicksInTheTopFileOnlyAndKeepsTheSamples) {
  write_spectra(GetParam().big_endian_input);
  std::vector<std::string> lines = instcor_lines();
  std::string commands =
      GetParam().upper_case_commands ? upper_case_commands(lines) : joined(lines);

  ts::run_result r = run_sac(commands, picks);

  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("pick T0 T1 T2 T3 (Hz): "), std::string::npos) << r.out;
  std::string top = bytes_of(trace_name);
  // The picks are four floats of 4 bytes each, at bytes 40, 44, 48 and 52 of the header.
  EXPECT_EQ(ts::real_at(top, 40), 0.3f);
  EXPECT_EQ(ts::real_at(top, 44), 1.0f);
  EXPECT_EQ(ts::real_at(top, 48), 10.1f);
  EXPECT_EQ(ts::real_at(top, 52), 13.0f);
  // A label fills its 8 bytes, with blanks after the text.
  EXPECT_EQ(ts::text_at(top, ts::textpos::KT0), "T0      ");
  EXPECT_EQ(ts::samples_of(top), trace_spectrum().samples());
  // Comparing all bytes shows that nothing but the picks and their labels changed, and that the
  // file is in the machine's byte order.
  EXPECT_EQ(top, with_picks(trace_spectrum(), 0.3f, 1.0f, 10.1f, 13.0f).bytes(machine_big_endian));
  // The lower file gets no picks but is written back too: big-endian input on a little-endian
  // machine comes out little-endian with the same content.
  EXPECT_EQ(bytes_of(response_name), response_spectrum().bytes(machine_big_endian));
}

INSTANTIATE_TEST_SUITE_P(Forms, PickingRun,
                         ::testing::Values(run_form{"AsInstcorWrites", false, false},
                                           run_form{"BigEndianUpperCase", true, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// The whole dialogue of the run instcor starts, pauses, both panels and the
// pick, against the transcript kept beside this file.
TEST_F(SacRun, TranscriptOfThePickingRunIsTheExpectedText) {
  write_spectra();
  ts::run_result r = run_sac(joined(instcor_lines()), picks);

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The comparison is exact, so a change to the wording, spacing or plot layout needs the
  // transcript changed with it.
  EXPECT_EQ(r.out, ts::read_file(ts::source_dir() + "/tests/sac/picking_transcript.txt"));
}

TEST_F(SacRun, DialoguePausesWithoutWaitingAndPlotsOnePanelPerFileTopToBottom) {
  write_spectra();
  ts::run_result r = run_sac(joined(instcor_lines()), picks);

  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = lines_of(r.out);
  // The pauses must not read input. The one line given is for the pick, and a pause that took it
  // would leave the pick at the end of input.
  EXPECT_EQ(lines.front(), " pausing");
  // A panel is headed by the file name after 12 blanks. The searches below compare whole lines, so
  // the name inside a longer line does not count.
  const std::string trace_head = std::string(12, ' ') + trace_name;
  const std::string response_head = std::string(12, ' ') + response_name;
  auto trace_at = std::find(lines.begin(), lines.end(), trace_head);
  auto response_at = std::find(lines.begin(), lines.end(), response_head);
  ASSERT_NE(trace_at, lines.end()) << r.out;
  ASSERT_NE(response_at, lines.end()) << r.out;
  EXPECT_LT(trace_at, response_at);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), trace_head), 1) << r.out;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), response_head), 1) << r.out;
  // The search starts at the second panel, so the pause before the plot cannot satisfy it.
  EXPECT_NE(std::find(response_at, lines.end(), " pausing"), lines.end()) << r.out;
  for (const std::string& line : lines) {
    // Output has to fit 110 columns and hold printable ASCII alone, without tabs or control
    // characters.
    EXPECT_LE(line.size(), 110u) << line;
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c <= '~'; }))
        << line;
  }
}

// One choice of axis commands with the labels it should give. Labels are compared as text, so
// their rounding is part of the expectation.
struct axes_case {
  const char* what;
  const char* axes_lines;
  const char* top_label;     // largest amplitude drawn
  const char* bottom_label;  // smallest amplitude drawn
  const char* first_tick;
  const char* middle_tick;
  const char* last_tick;
};
void PrintTo(const axes_case& c, std::ostream* os) { *os << c.what; }

class PlotAxesRun : public SacRun, public ::testing::WithParamInterface<axes_case> {};

// The trace spectrum holds 1 + k at 0.25 k Hz (k from 0); 0 Hz has no place
// on a logarithmic axis.
TEST_P(PlotAxesRun, DrawsWithinTheLimitsOnTheAxesAsked) {
  write_spectra();
  ts::run_result r = run_sac(joined(instcor_lines(GetParam().axes_lines)), picks);
  ASSERT_EQ(r.status, 0) << r.err;

  // The trace panel is used because its rising values fix where the first and last points have to
  // appear.
  std::vector<std::string> panel = panel_of(r.out, trace_name);
  ASSERT_GE(panel.size(), 18u) << r.out;
  // Of the 18 panel lines, 0 is the top plot row, 15 the bottom one and 17 the frequency labels.
  const std::string& top_row = panel[0];
  const std::string& bottom_row = panel[15];
  EXPECT_EQ(trimmed(top_row.substr(0, 10)), GetParam().top_label) << top_row;
  EXPECT_EQ(trimmed(bottom_row.substr(0, 10)), GetParam().bottom_label) << bottom_row;
  // Rising data: the largest value at the right end of the top row, the
  // smallest at the left end of the bottom row.
  EXPECT_EQ(top_row.substr(top_row.size() - 2), "*|") << top_row;
  // The amplitude label takes columns 0 to 9, the axis " |" the next two, and the plot starts at
  // column 12.
  EXPECT_EQ(bottom_row.substr(10, 3), " |*") << bottom_row;

  std::vector<std::string> ticks;
  std::string label_line = panel[17];
  ASSERT_GE(label_line.size(), 3u);
  EXPECT_EQ(label_line.substr(label_line.size() - 3), " Hz");
  // Splits the label line at blanks. When the last word has no blank after it, end is npos: substr
  // takes the rest and the next search ends the loop.
  for (std::size_t p = 0; (p = label_line.find_first_not_of(' ', p)) != std::string::npos;) {
    std::size_t end = label_line.find(' ', p);
    ticks.push_back(label_line.substr(p, end - p));
    p = end;
  }
  ASSERT_EQ(ticks.size(), 6u) << label_line;  // five ticks and the unit
  EXPECT_EQ(ticks[0], GetParam().first_tick);
  EXPECT_EQ(ticks[2], GetParam().middle_tick);
  EXPECT_EQ(ticks[4], GetParam().last_tick);
}

// Limits 0.25 to 12.5 Hz keep k = 1 to 50, so amplitudes 2 to 51. The middle tick is the geometric
// mean on a logarithmic axis, sqrt(0.25 * 12.5) = 1.768, and the arithmetic mean on a linear one,
// 6.375. Without limits a logarithmic axis starts at k = 1 and has its middle at sqrt(0.25 *
// 15.75) = 1.984; a linear one starts at 0 Hz with amplitude 1. Reversed limits are ignored, and
// xlim off cancels limits set before.
INSTANTIATE_TEST_SUITE_P(
    Axes, PlotAxesRun,
    ::testing::Values(axes_case{"LogLogLimited", " xlim 0.25 12.5\n xlog\n ylog\n", "51", "2",
                                "0.25", "1.768", "12.5"},
                      axes_case{"LinearLimited", " xlim 0.25 12.5\n", "51", "2", "0.25", "6.375",
                                "12.5"},
                      axes_case{"LogUnlimited", " xlog\n", "64", "2", "0.25", "1.984", "15.75"},
                      axes_case{"LimitsSwitchedOff", " xlim 1 2\n xlim off\n loglog\n", "64", "2",
                                "0.25", "1.984", "15.75"},
                      axes_case{"ReversedLimitsRefused", " xlim 12.5 0.25\n xlog\n", "64", "2",
                                "0.25", "1.984", "15.75"},
                      axes_case{"LinearUnlimited", " linlin\n", "64", "1", "0", "7.875", "15.75"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SacRun, UnknownCommandIsReportedAndSkipped) {
  write_spectra();
  std::vector<std::string> lines = instcor_lines();
  // Goes in just before the read command, so the pick found at the end shows that the following
  // commands still ran.
  lines.insert(lines.begin() + 3, " fooBar 1 2\n");

  ts::run_result r = run_sac(joined(lines), picks);

  EXPECT_EQ(r.status, 0) << r.err;
  // The newline in front makes sure the message starts its own line; the word is reported in the
  // case it was typed.
  EXPECT_NE(r.out.find("\nunknown command: fooBar (skipped)\n"), std::string::npos) << r.out;
  EXPECT_EQ(ts::real_at(bytes_of(trace_name), 40), 0.3f);
}

TEST_F(SacRun, EndOfInputAtThePickFailsAndWritesNothing) {
  write_spectra();
  // With no input at all the pick fails, and the run must end before the write command, leaving
  // both files byte for byte as they were.
  ts::run_result r = run_sac(joined(instcor_lines()), "");

  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("end of input"), std::string::npos) << r.err;
  EXPECT_EQ(bytes_of(trace_name), trace_spectrum().bytes());
  EXPECT_EQ(bytes_of(response_name), response_spectrum().bytes());
}

TEST_F(SacRun, LeavesWhatFollowsThePickLineOnStandardInput) {
  write_spectra();
  ts::write_file(dir.file("smac.abc"), joined(instcor_lines()));
  ts::run_options o;
  // The shell takes the first word after the script as $0, here the program, and the next as $1,
  // the command file. cat then shares the same standard input and prints what the program left
  // there. A program that read ahead would have swallowed REST.
  o.args = {"-c", "\"$0\" \"$1\"; cat", SAC_BIN, "smac.abc"};
  o.input = "0.3 1 10 13\nREST\n";
  o.cwd = dir.path();
  o.set_env = {{"SACAUX", ts::sacaux_dir()}};

  ts::run_result r = ts::run_program(SHELL_BIN, o);

  EXPECT_EQ(r.status, 0) << r.err;
  // Guards the substr below, where size() - 5 would wrap around on shorter output.
  ASSERT_GE(r.out.size(), 5u);
  EXPECT_EQ(r.out.substr(r.out.size() - 5), "REST\n") << r.out;
  EXPECT_EQ(ts::real_at(bytes_of(trace_name), 52), 13.0f);
}

TEST_F(SacRun, FileThatCannotBeReadIsSkippedAndTheNextOneIsOnTop) {
  write_spectra();
  std::vector<std::string> lines = instcor_lines();
  // The unreadable file is named first, so the picks can land in the trace only if the skipped
  // file takes no place in the order.
  lines[3] = " r missing.sac " + trace_name + "\n";

  ts::run_result r = run_sac(joined(lines), picks);

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("missing.sac"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("108"), std::string::npos) << r.err;
  EXPECT_EQ(ts::real_at(bytes_of(trace_name), 40), 0.3f);
}

// Files the trace layer refuses, each read once: skipped with their error
// number, and the next file named is on top.
TEST_F(SacRun, FilesThatAreNoTracesOrNotEvenlySpacedAreSkippedWithTheirNumber) {
  // A file to be refused: its name, its bytes and the error number expected in the message.
  struct refused {
    const char* name;
    std::string content;
    const char* number;
  };
  ts::sac_bytes uneven = response_spectrum();
  uneven.integer(ts::word::LEVEN, 0);
  // The samples are copied first because a vector must not be given a range of its own elements to
  // insert. Appending them gives the second section that a file with LEVEN false carries.
  const std::vector<float> x_section = uneven.samples();
  uneven.samples().insert(uneven.samples().end(), x_section.begin(), x_section.end());
  const std::string whole = response_spectrum().bytes();
  // The text is longer than the 632 bytes of a SAC header, so it is not refused merely for being
  // short. The cut file lacks its last 4 bytes, one sample: the header promises 64 and 63 are
  // there.
  const refused cases[] = {{"text.sac", std::string(700, 'x'), "1317"},
                           {"uneven.sac", uneven.bytes(), "801"},
                           {"cut.sac", whole.substr(0, whole.size() - 4), "1380"}};
  for (const refused& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, because the run before stored picks in the trace.
    write_spectra();
    ts::write_file(dir.file(c.name), c.content);
    std::vector<std::string> lines = instcor_lines();
    lines[3] = std::string(" r ") + c.name + " " + trace_name + "\n";

    ts::run_result r = run_sac(joined(lines), picks);

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(std::string("cannot read ") + c.name + " (error " + c.number + ")"),
              std::string::npos) << r.err;
    // A skipped file must not be touched by the write command either.
    EXPECT_EQ(bytes_of(c.name), c.content);
    EXPECT_EQ(ts::real_at(bytes_of(trace_name), 40), 0.3f);
  }
}

TEST_F(SacRun, FileThatLeftLovrokUnsetIsWrittenBack) {
  ts::sac_bytes unset = trace_spectrum();
  // -12345 is SAC's mark for an undefined header value. It does not forbid overwriting; the next
  // test shows that 0 does.
  unset.integer(ts::word::LOVROK, -12345);
  unset.write(dir.file(trace_name));
  response_spectrum().write(dir.file(response_name));

  ts::run_result r = run_sac(joined(instcor_lines()), picks);

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ts::real_at(bytes_of(trace_name), 40), 0.3f);
}

TEST_F(SacRun, FileThatMayNotBeOverwrittenIsKeptAndTheRunFails) {
  trace_spectrum().write(dir.file(trace_name));
  ts::sac_bytes locked = response_spectrum();
  locked.integer(ts::word::LOVROK, 0);
  locked.write(dir.file(response_name));

  ts::run_result r = run_sac(joined(instcor_lines()), picks);

  // The refusal shows in the exit status, but the trace, read first, is still written with its
  // picks.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(response_name), std::string::npos) << r.err;
  EXPECT_EQ(bytes_of(response_name), locked.bytes());
  EXPECT_EQ(ts::real_at(bytes_of(trace_name), 40), 0.3f);
}

TEST_F(SacRun, QuitEndsTheRunBeforeTheRemainingCommands) {
  write_spectra();
  std::vector<std::string> lines = instcor_lines();
  // Goes in before the plot command, so neither the pick nor the write is reached; the input stays
  // unused and the trace unchanged.
  lines.insert(lines.begin() + 5, " quit\n");

  ts::run_result r = run_sac(joined(lines), picks);

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("pick T0"), std::string::npos) << r.out;
  EXPECT_EQ(bytes_of(trace_name), trace_spectrum().bytes());
}

TEST_F(SacRun, SeismogramWithAReferenceTimeRunsInSeconds) {
  // Four samples 0.5 s apart from 10 s end at 10 + 3 * 0.5 = 11.5 s, the last label expected
  // below.
  ts::sac_bytes trace({1, 3, 2, 5}, 0.5f, 10.0f);
  trace.reference_time(2013, 144, 5, 44, 49, 0);
  trace.write(dir.file("trace.sac"));

  // There is no pick in these commands, so no input is needed.
  ts::run_result r = run_sac(" r trace.sac\n p1\n", "");

  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> panel = panel_of(r.out, "trace.sac");
  ASSERT_GE(panel.size(), 18u);
  const std::string& labels = panel[17];
  // The blanks on both sides keep 10 from matching inside a longer number.
  EXPECT_NE(labels.find(" 10 "), std::string::npos) << labels;
  EXPECT_EQ(labels.substr(labels.size() - 7), " 11.5 s") << labels;
}

// A trace read from a pipe whose header promises 2^31 - 1 samples and
// brings three: refused as a short file, without reserving the promise.
TEST_F(SacRun, TraceFromAPipeThatEndsEarlyIsSkippedAsAShortFile) {
  ts::sac_bytes promise({1, 2, 3}, 1.0f);
  // At 4 bytes a sample this count would take about 8 GiB, far above the 256 MiB allowed below. A
  // pipe has no size to check the count against beforehand.
  promise.integer(ts::word::NPTS, 2147483647);
  ts::write_file(dir.file("smac.abc"), " r /dev/stdin\n p1\n");
  ts::run_options o;
  o.args = {"smac.abc"};
  o.input = promise.bytes();
  o.cwd = dir.path();
  o.set_env = {{"SACAUX", ts::sacaux_dir()}};

  ts::run_result r = ts::run_program(SAC_BIN, o);

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("cannot read /dev/stdin (error 1380), skipped"), std::string::npos) << r.err;
  EXPECT_LT(r.peak_memory_kb, 256 * 1024);
}

// A call that has to fail. The message need only occur somewhere in the standard error output.
struct failure_case {
  const char* what;
  std::vector<std::string> args;
  bool without_sacaux;
  int status;
  const char* message;
};
void PrintTo(const failure_case& c, std::ostream* os) { *os << c.what; }

class FailingRun : public SacRun, public ::testing::WithParamInterface<failure_case> {};

TEST_P(FailingRun, EndsWithMessageAndStatusAndLeavesTheFiles) {
  write_spectra();
  ts::write_file(dir.file("smac.abc"), joined(instcor_lines()));
  ts::run_options o;
  o.args = GetParam().args;
  o.input = picks;
  o.cwd = dir.path();
  // Without SACAUX, a copy away from the build tree: no message file of its own.
  ts::temp_dir away;
  // The copy lives in its own temporary directory, which has to outlast the run.
  std::string program = SAC_BIN;
  if (GetParam().without_sacaux) {
    o.unset_env = {"SACAUX"};
    program = ts::program_copy(SAC_BIN, away);
  } else {
    o.set_env = {{"SACAUX", ts::sacaux_dir()}};
  }

  ts::run_result r = ts::run_program(program, o);

  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  // Whatever the failure, the trace must be left without picks.
  EXPECT_EQ(bytes_of(trace_name), trace_spectrum().bytes());
}

// A call without a command file is a usage error with status 2; the failures after that end with
// 1. The directory "." exists, so it tests a command file that is present but cannot be read as
// one.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailingRun,
    ::testing::Values(failure_case{"NoArgument", {}, false, 2, "usage: sac"},
                      failure_case{
                          "MissingCommandFile", {"nothere.mac"}, false, 1, "nothere.mac"},
                      failure_case{"CommandFileIsADirectory", {"."}, false, 1, "command file"},
                      failure_case{"SacauxUnset", {"smac.abc"}, true, 1, "SACAUX"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
