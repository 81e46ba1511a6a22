// The free-form layer as a program's dialogue sees it: answers from a
// scripted standard input, which must not be read past the line answered.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

// Runs the probe as a program of its own, with the questions as its arguments and the input as its
// whole standard input, so the answers cross a real stream and the status is that of the process.
testsupport::run_result ask(std::vector<std::string> questions, std::string input) {
  testsupport::run_options o;
  o.args = std::move(questions);
  o.input = std::move(input);
  return testsupport::run_program(PROBE_BIN, o);
}

TEST(Dialogue, PromptStaysOnItsLineAndAnswersAreEchoed) {
  auto r = ask({"int", "text8"}, "42\nCOLA\n");
  EXPECT_EQ(r.status, 0);
  // The prompt has no line feed, so the echo joins it: the blank that ends the prompt and the
  // blank that starts a free-form line make the two before 42. A text question prints no prompt,
  // and COLA is padded to eight characters.
  EXPECT_EQ(r.out, "give int:  42\n [COLA    ]\n");
}

TEST(Dialogue, TextAnswerIsTheFirstCharactersOfOneLine) {
  auto r = ask({"text8"}, "a much longer answer\n");
  EXPECT_EQ(r.out, " [a much l]\n");
  auto empty = ask({"text8"}, "\n");
  EXPECT_EQ(empty.out, " [        ]\n");
  // Here the last line has no line feed, and its carriage return must not become a fifth character
  // of the name.
  auto last_line_from_dos = ask({"text8"}, "COLA\r");
  EXPECT_EQ(last_line_from_dos.out, " [COLA    ]\n");
}

TEST(Dialogue, FourRealsMayStandOnFourLines) {
  auto r = ask({"reals4"}, "0.3\n1.0\n10.1\n13\n");
  EXPECT_EQ(r.out, " 0.3 1.0 10.1 13.0\n");
}

TEST(Dialogue, NothingPastTheAnsweredLineIsTaken) {
  // The integer takes 1 and drops "ignored"; the reals take two items from each of the next two
  // lines and drop "dropped". The probe then turns into cat, so a character read ahead would be
  // missing from the output.
  auto r = ask({"int", "reals4", "rest"}, "1 ignored\n1,2\n3 4 dropped\nfor the next program\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "give int:  1\n 1.0 2.0 3.0 4.0\nfor the next program\n");
}

TEST(Dialogue, UnreadableAnswersEndTheRunWithAMessageNamingWhatWasAsked) {
  struct Case {
    const char* question;
    const char* input;
    const char* says;
  } cases[] = {
      {"int", "2.5\n", "input error: expected an integer (the int), found \"2.5\""},
      {"int", "2x\n", "expected an integer (the int), found \"2x\""},
      {"int", "", "input error: end of input, expected an integer (the int)"},
      {"reals4", "1 2 3\n", "end of input, expected real numbers (four reals)"},
      {"text8", "", "end of input, expected a line (a name)"},
  };
  for (const auto& c : cases) {
    auto r = ask({c.question}, c.input);
    EXPECT_EQ(r.status, 2) << c.input;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

TEST(Dialogue, StopsEndWithStatusZero) {
  auto plain = ask({"stop"}, "");
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");
  auto message = ask({"stopmsg"}, "");
  EXPECT_EQ(message.status, 0);
  EXPECT_EQ(message.err, "STOP the end\n");
}

}  // namespace
