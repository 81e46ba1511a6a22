// The harness that runs the programs: a child that ends before it has read
// all its standard input is normal (a `quit`, a refused command line), and
// the test must still see the child's status and everything it wrote.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/support/test_support.h"

namespace ts = testsupport;

namespace {

// Far more than a pipe holds, so that the child is gone long before the
// harness has written it all.
const std::string big_input(4 << 20, 'x');

TEST(RunProgram, ChildThatReadsNothingStillGivesItsStatusAndOutput) {
  ts::run_options o;
  o.args = {"-c", "echo out; echo err >&2; exit 3"};
  o.input = big_input;

  ts::run_result r = ts::run_program(SHELL_BIN, o);

  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");
}

TEST(RunProgram, ChildThatStopsReadingHalfwayStillGivesItsStatusAndOutput) {
  ts::run_options o;
  o.args = {"-c", "head -c 100000 >/dev/null; echo done"};
  o.input = big_input;

  ts::run_result r = ts::run_program(SHELL_BIN, o);

  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "done\n");
}

TEST(RunProgram, ChildKeepsTheDefaultActionForABrokenPipe) {
  // However the harness survives a broken pipe, the programs it runs must
  // not inherit it (neither ignored nor blocked): they are tested as a user
  // runs them.
  ts::run_options o;
  o.args = {"-c", "kill -PIPE $$; echo survived"};

  ts::run_result r = ts::run_program(SHELL_BIN, o);

  EXPECT_EQ(r.status, 128 + SIGPIPE);
  EXPECT_EQ(r.out, "");
}

TEST(RunProgram, InputIsDeliveredWholeToAChildThatReadsIt) {
  ts::run_options o;
  o.args = {"-c", "wc -c"};
  o.input = big_input;

  ts::run_result r = ts::run_program(SHELL_BIN, o);

  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::stoul(r.out), big_input.size());
}

}  // namespace
