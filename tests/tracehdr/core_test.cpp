// tracehdr's core as a library: the run as a value, and the edit of one
// file, without a process of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/tracehdr/header_edit.h"
#include "tools/tracehdr/tracehdr_run.h"

namespace {

using testsupport::sac_bytes;
namespace word = testsupport::word;

// The program name goes in front before any pointer is taken, since the insert may move the
// strings. args is a copy that lives until the call returns, so the pointers in argv stay valid
// throughout. The closing null is in argv but not in the count.
posixio::run_end run(std::vector<std::string> args) {
  args.insert(args.begin(), "tracehdr");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return tracehdr::tracehdr_run(static_cast<int>(args.size()), argv.data());
}

// Each text must be a change that parses: the result is dereferenced unchecked and the reason in
// problem is dropped.
std::vector<traceio::field_change> changes(const std::vector<std::string>& texts) {
  std::vector<traceio::field_change> list;
  for (const std::string& t : texts) {
    std::string problem;
    list.push_back(*traceio::parse_field_change(t, problem));
  }
  return list;
}

TEST(TracehdrCore, RunEndsAsAValueBeforeAnyFileIsTouched) {
  testsupport::temp_dir dir;
  const std::string original = sac_bytes({1.0f, 2.0f}, 0.5f).bytes();
  testsupport::write_file(dir.file("a.sac"), original);
  // message_start and output_start are compared as prefixes, so an empty one matches any text.
  struct end_case {
    std::vector<std::string> args;
    posixio::exit_status status;
    std::string message_start, output_start;
  };
  const end_case cases[] = {
      {{"-c", "DELTA=0", dir.file("a.sac")}, posixio::exit_status::input_error,
       "tracehdr: -c DELTA=0: not a positive sampling interval", ""},
      {{"-c", "KSTNM=TOOLONGNAME", dir.file("a.sac")}, posixio::exit_status::input_error,
       "tracehdr: -c KSTNM=TOOLONGNAME: longer than the 8 characters of KSTNM", ""},
      {{"-f", "NOSUCH", dir.file("a.sac")}, posixio::exit_status::input_error,
       "tracehdr: -f NOSUCH: no such header field", ""},
      {{"-x", dir.file("a.sac")}, posixio::exit_status::input_error, "usage: tracehdr ", ""},
      {{}, posixio::exit_status::input_error, "usage: tracehdr ", ""},
      {{"-V"}, posixio::exit_status::success, "", "tracehdr (seismo-tools) "},
  };
  for (const end_case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("no arguments") : c.args.front());
    const posixio::run_end end = run(c.args);
    EXPECT_EQ(end.status, c.status);
    EXPECT_EQ(end.message.substr(0, c.message_start.size()), c.message_start);
    EXPECT_EQ(end.output.substr(0, c.output_start.size()), c.output_start);
    // The file is read back after each case, also after those that do not name it.
    EXPECT_EQ(testsupport::read_file(dir.file("a.sac")), original);
  }
}

TEST(TracehdrCore, EditHeaderChangesTheFileOrSaysWhyNot) {
  testsupport::temp_dir dir;
  const sac_bytes trace({1.0f, 2.0f, 3.0f}, 0.5f);
  trace.write(dir.file("a.sac"));

  // nullopt means the edit was made. The trace starts at B = 0, so the shift by 1.5 leaves B at
  // 1.5.
  EXPECT_EQ(tracehdr::edit_header(dir.file("a.sac"), changes({"STEL=84", "B+=1.5"})), std::nullopt);
  EXPECT_EQ(testsupport::read_file(dir.file("a.sac")),
            sac_bytes(trace).real(word::STEL, 84.0f).real(word::B, 1.5f).bytes());

  // Nothing opens this FIFO for writing, so a plain blocking open for reading would wait for ever
  // instead of returning the reason.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  EXPECT_EQ(tracehdr::edit_header(dir.file("fifo"), changes({"STEL=84"})), "not a regular file");
  EXPECT_EQ(tracehdr::edit_header(dir.file("missing.sac"), changes({"STEL=84"})), "cannot be opened or read");

  // Taken after the successful edit above, so the refused change is compared with the file as
  // edited, not as first written.
  const std::string before = testsupport::read_file(dir.file("a.sac"));
  // An unevenly spaced trace carries a second section after its samples. This file has only one,
  // so the header alone cannot turn LEVEN to FALSE.
  EXPECT_EQ(tracehdr::edit_header(dir.file("a.sac"), changes({"LEVEN=FALSE"})),
            "the change would need another number of data sections");
  EXPECT_EQ(testsupport::read_file(dir.file("a.sac")), before);
}

}  // namespace
