#include <cstdio>

#include "tests/traceio/trace_test.h"

namespace {

class MessagesTest : public trace_test {
 protected:
  void SetUp() override {
    trace_test::SetUp();
    // Each death test runs in a freshly started copy of this program, so
    // the message file is loaded anew there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

void read_without_sacaux(const std::string& path) {
  ::unsetenv("SACAUX");
  float samples[1];
  int count, nerr;
  float begin, interval;
  traceio::rsac1(path, samples, count, begin, interval, 1, nerr);
  std::fputs("still running\n", stderr);
  std::exit(0);
}

void write_without_sacaux(const std::string& path) {
  ::unsetenv("SACAUX");
  float samples[1] = {0};
  int nerr;
  traceio::wsac1(path, samples, 1, 0.0f, 1.0f, nerr);
  std::exit(0);
}

// Two writes and a failed query with SACAUX naming a directory that holds
// no message file.
void run_without_message_file(const std::string& dir) {
  ::setenv("SACAUX", dir.c_str(), 1);
  float samples[1] = {0};
  int nerr;
  traceio::wsac1(dir + "/a.sac", samples, 1, 0.0f, 1.0f, nerr);
  traceio::wsac1(dir + "/b.sac", samples, 1, 0.0f, 1.0f, nerr);
  float t0;
  traceio::getfhv("T0", t0, nerr);
  std::exit(nerr == traceio::err_undefined ? 0 : 3);
}

TEST_F(MessagesTest, FirstReadWithoutSacauxEndsTheProgram) {
  EXPECT_EXIT(testsupport::as_main([&] { read_without_sacaux(dir.file("any.sac")); }), testing::ExitedWithCode(1),
              "^ERROR: Environmental variable SACAUX not defined.\n$");
}

TEST_F(MessagesTest, FirstFreshWriteWithoutSacauxEndsTheProgram) {
  EXPECT_EXIT(testsupport::as_main([&] { write_without_sacaux(dir.file("any.sac")); }), testing::ExitedWithCode(1),
              "^ERROR: Environmental variable SACAUX not defined.\n$");
}

TEST_F(MessagesTest, MissingMessageFileIsReportedOnceAndMessagesCarryNumbersOnly) {
  EXPECT_EXIT(run_without_message_file(dir.path()), testing::ExitedWithCode(0),
              "^ERROR 108: [^\n]*/messages\nERROR 1336: T0\n$");
}

}  // namespace
