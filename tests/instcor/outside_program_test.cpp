// Starting the outside programs: one word per argument, no shell, output
// optionally into a file, our own output first.
#include "instcor/outside_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/instcor/terminal_capture.h"
#include "tests/support/test_support.h"

namespace {

namespace ts = testsupport;

TEST(OutsideProgram, PassesEachArgumentAsOneWordAndRedirectsOutput) {
  ts::temp_dir dir;
  const std::string out = dir.file("out");
  ts::write_file(out, "an older and much longer content\n");
  const std::string target = dir.file("never");
  EXPECT_TRUE(instcor::run_outside_program({"echo", "a  b;c", "$HOME", "*", "> " + target}, &out));
  EXPECT_EQ(ts::read_file(out), "a  b;c $HOME * > " + target + "\n");
  EXPECT_FALSE(ts::file_exists(target));
}

TEST(OutsideProgram, WritesOurBufferedOutputFirst) {
  instcor_test::terminal_capture terminal;
  std::printf("before ");
  EXPECT_TRUE(instcor::run_outside_program({"echo", "after"}));
  EXPECT_EQ(terminal.output(), "before after\n");
}

TEST(OutsideProgram, ReportsAProgramThatCannotBeStarted) {
  ts::temp_dir dir;
  EXPECT_FALSE(instcor::run_outside_program({"no-such-program-for-instcor"}));
  EXPECT_FALSE(instcor::run_outside_program({dir.file("missing")}));
  const std::string out = dir.file("no-such-directory/out");
  EXPECT_FALSE(instcor::run_outside_program({"echo", "x"}, &out));
  EXPECT_FALSE(instcor::run_outside_program({}));
}

}  // namespace
