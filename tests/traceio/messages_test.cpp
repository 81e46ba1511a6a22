#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "tests/traceio/trace_test.h"
#include "traceio/messages_directory.h"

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

// A write and a failed query without SACAUX: a program of the build tree
// takes the source's message file, so the error line carries its text.
void run_without_sacaux(const std::string& dir) {
  ::unsetenv("SACAUX");
  float samples[1] = {0};
  int nerr;
  traceio::wsac1(dir + "/a.sac", samples, 1, 0.0f, 1.0f, nerr);
  float t0;
  traceio::getfhv("T0", t0, nerr);
  std::exit(nerr == traceio::err_undefined ? 0 : 3);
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

TEST_F(MessagesTest, WithoutSacauxTheBuildTreeReadsTheSourceMessages) {
  EXPECT_EXIT(run_without_sacaux(dir.path()), testing::ExitedWithCode(0),
              "^ERROR 1336: header field is undefined: T0\n$");
}

// Where the message file is looked for: SACAUX first, then the program's
// installed prefix (bin/ or libexec/seismo-tools/), then its build tree.
// A program without a slash in its name, or lying elsewhere, has none.
TEST(MessagesDirectory, SacauxThenInstalledPrefixThenBuildTree) {
  testsupport::temp_dir prefix;
  for (const char* folder : {"bin", "libexec/seismo-tools", "share/seismo-tools"})
    std::filesystem::create_directories(prefix.file(folder));
  testsupport::write_file(prefix.file("share/seismo-tools/messages"), "108 x\n");
  testsupport::temp_dir bare;
  std::filesystem::create_directories(bare.file("bin"));
  const std::string installed = prefix.file("bin/../share/seismo-tools");
  const std::string from_libexec = prefix.file("libexec/seismo-tools/../../share/seismo-tools");
  const std::string in_build_tree = SEISMO_BINARY_DIR "/traceio/some_program";
  const std::string source = testsupport::sacaux_dir();
  struct case_ {
    const char* sacaux;
    std::string program;
    std::optional<std::string> found;
  };
  for (const case_& c : std::vector<case_>{
           {"/any/where", bare.file("bin/epistamp"), "/any/where"},
           {"/any/where", in_build_tree, "/any/where"},
           {nullptr, prefix.file("bin/epistamp"), installed},
           {"", prefix.file("bin/epistamp"), installed},
           {nullptr, prefix.file("libexec/seismo-tools/sac"), from_libexec},
           {nullptr, in_build_tree, source},
           {nullptr, bare.file("bin/epistamp"), std::nullopt},
           {nullptr, bare.file("epistamp"), std::nullopt},
           {nullptr, "epistamp", std::nullopt},
           {nullptr, "", std::nullopt},
       })
    EXPECT_EQ(traceio::messages_directory(c.sacaux, c.program), c.found)
        << (c.sacaux ? c.sacaux : "(unset)") << " " << c.program;
}

TEST_F(MessagesTest, MissingMessageFileIsReportedOnceAndMessagesCarryNumbersOnly) {
  EXPECT_EXIT(run_without_message_file(dir.path()), testing::ExitedWithCode(0),
              "^ERROR 108: [^\n]*/messages\nERROR 1336: T0\n$");
}

}  // namespace
