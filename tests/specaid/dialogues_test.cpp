/*
 * Runs the dialogue routines in a child process and compares its whole standard output, its exit
 * status and mostly its standard error with fixed text. The child is needed because a dialogue may
 * end the run, which would otherwise end the tests. Every test goes through run_dialogue, which
 * hands over the arguments and the scripted input. The word "returned" in the output is the sign
 * that skerr came back to its caller.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "freeform/fixed_text.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::run_program;
using testsupport::run_result;

// Has no newline at its end, so in the expected output "returned" follows on the same line.
const std::string question = "continue? (y/n): ";

// Without an input the child meets end of input at its first read.
run_result run_dialogue(std::vector<std::string> args, std::string input = "") {
  testsupport::run_options options;
  options.args = std::move(args);
  options.input = std::move(input);
  return run_program(DIALOGUE_DRIVER, options);
}

// The line is the expected report without its newline.
struct report_case {
  int number;
  std::string name;
  std::string line;
};

void PrintTo(const report_case& c, std::ostream* os) {
  *os << c.number << " \"" << c.name << "\"";
}

class SkerrReport : public testing::TestWithParam<report_case> {};

// The report has fixed columns: " error: ", the number in 3 columns, " when
// accessing ", the name in 16 columns.
TEST_P(SkerrReport, WritesFixedColumnLineThenAsks) {
  // The columns add up to 8 + 3 + 16 + 16 = 43; the check catches a mistyped case before the
  // program is run.
  const auto& [number, name, line] = GetParam();
  ASSERT_EQ(line.size(), 43u);
  run_result r = run_dialogue({"skerr", std::to_string(number), name}, "yes\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, line + "\n" + question + "returned\n");
  EXPECT_EQ(r.err, "");
}

// A number that needs more than 3 columns turns into stars: -99 fits, -100 and 1000 do not. Short
// names are set to the right and long ones keep their first 16 characters. Trailing blanks count
// as part of a name: "in.sac" padded to 20 is cut to 16 and so stands at the left.
INSTANTIATE_TEST_SUITE_P(
    Fields, SkerrReport,
    testing::Values(
        report_case{108, "nzyear", " error: 108 when accessing           nzyear"},
        report_case{1336, "NZYEAR", " error: *** when accessing           NZYEAR"},
        report_case{1000, "KSTNM", " error: *** when accessing            KSTNM"},
        report_case{999, "KSTNM", " error: 999 when accessing            KSTNM"},
        report_case{5, "B", " error:   5 when accessing                B"},
        report_case{-99, "STLA", " error: -99 when accessing             STLA"},
        report_case{-100, "STLA", " error: *** when accessing             STLA"},
        report_case{101, "exactly16chars.x", " error: 101 when accessing exactly16chars.x"},
        report_case{101, freeform::fixed_text<70>("records/1998/kmi_bhz_station.sac").str(),
                    " error: 101 when accessing records/1998/kmi"},
        report_case{101, freeform::fixed_text<20>("in.sac").str(),
                    " error: 101 when accessing in.sac          "}));

struct answer_case {
  std::string input;
  bool goes_on;
};

// PrintToString shows the newlines as escapes, which keeps a case's description on one line.
void PrintTo(const answer_case& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class SkerrAnswer : public testing::TestWithParam<answer_case> {};

// Only an answer beginning with a lower-case y lets the run go on; any other
// ends it quietly with exit status 0.
TEST_P(SkerrAnswer, GoesOnOnlyForLowerCaseY) {
  // The exit status is 0 either way, so only "returned" tells going on from stopping.
  const auto& [input, goes_on] = GetParam();
  run_result r = run_dialogue({"skerr", "108", "nzyear"}, input);
  const std::string asked = " error: 108 when accessing           nzyear\n" + question;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, goes_on ? asked + "returned\n" : asked);
  EXPECT_EQ(r.err, "");
}

// Only the first character counts: "yn" goes on, while a blank before the y or an empty line stops
// the run.
INSTANTIATE_TEST_SUITE_P(Answers, SkerrAnswer,
                         testing::Values(answer_case{"yes\n", true}, answer_case{"y\n", true},
                                         answer_case{"yn\nmore\n", true},
                                         answer_case{"Y\n", false}, answer_case{"n\n", false},
                                         answer_case{"\n", false}, answer_case{" y\n", false}));

// No line at all is not the same as an empty line: the question is already out, but the run ends
// with a message and a non-zero status.
TEST(Skerr, EndOfInputIsAnInputError) {
  run_result r = run_dialogue({"skerr", "108", "nzyear"});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, " error: 108 when accessing           nzyear\n" + question);
  EXPECT_NE(r.err, "");
}

// The first and last lines hold a single blank. Two calls show that the warning is not held back
// after the first.
TEST(Prerr, WritesItsFourLinesEachTime) {
  const std::string warning =
      " \n response function is not well-behaved.\n edges found are not reliable.\n \n";
  run_result r = run_dialogue({"prerr", "2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, warning + warning);
}

TEST(Wrerr, WritesPlainLine) {
  run_result r = run_dialogue({"wrerr"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "not a valid option, again:\n");
}

}  // namespace
