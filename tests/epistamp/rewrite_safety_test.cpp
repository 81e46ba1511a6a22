// What a rewrite in place must never do: drop the bytes after the
// samples, take a FIFO or a device for a trace (or hang on it), or follow a
// link planted at the log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/epistamp/stamping_fixture.h"
#include "tests/support/test_support.h"

namespace {

using namespace stamping;
using testsupport::sac_bytes;

const int origin_2004[6] = {2004, 100, 12, 30, 15, 250};

// epistamp under a time limit, so that a hang fails the test (status 124).
testsupport::run_result run_limited(const std::string& cwd, const std::vector<std::string>& files) {
  testsupport::run_options o;
  o.args = {"-c", "exec timeout 20 \"$0\" \"$@\"", EPISTAMP_BIN};
  o.args.insert(o.args.end(), files.begin(), files.end());
  o.cwd = cwd;
  o.set_env = {{"SACAUX", testsupport::sacaux_dir()}};
  return testsupport::run_program("/bin/sh", o);
}

// A file whose NPTS says 100 with 100 more samples and a few odd bytes
// after them: the stamp changes the header only.
TEST_F(Stamping, BytesAfterTheSamplesAreKept) {
  const sac_bytes input = velocity_trace(100);
  std::string more(400, '\x5a');
  more += "end";
  put("a.sac", input.bytes() + more);
  put("event.list", event_list);

  auto r = run({"a.sac"});

  EXPECT_EQ(r.status, 0) << r.err;
  const std::string out = contents("a.sac");
  EXPECT_EQ(out, stamped(input, origin_2004, 10.0f, 59.5f).bytes() + more);
}

TEST_F(Stamping, FifoOrDeviceAmongTheTracesIsNotARegularFileAndTheRunGoesOn) {
  ASSERT_EQ(::mkfifo(path("fifo.sac").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", path("zero.sac"));
  const sac_bytes input = velocity_trace();
  input.write(path("a.sac"));
  put("event.list", event_list);

  auto r = run_limited(dir.path(), {"fifo.sac", "zero.sac", "a.sac"});

  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, " ERROR reading sac-file: 1383\n ERROR reading sac-file: 1383\n writing sac file " +
                       field("a.sac") + "\n");
  EXPECT_EQ(r.err,
            "ERROR 1383: not a regular file: fifo.sac\n"
            "epistamp: fifo.sac: not stamped: not a regular file\n"
            "ERROR 1383: not a regular file: zero.sac\n"
            "epistamp: zero.sac: not stamped: not a regular file\n");
  struct stat st;
  ASSERT_EQ(::lstat(path("fifo.sac").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(trace_file_of(contents("a.sac")), trace_file_of(stamped(input, origin_2004, 10.0f, 59.5f).bytes()));
}

// Two runs over the same 40 files, one in the other's reverse order: each
// holds the locks of a batch while it waits for the next, so they must
// take them in one order or wait for each other for ever.
TEST_F(Stamping, TwoRunsOverOneSetOfFilesInOppositeOrdersBothFinish) {
  const sac_bytes input = velocity_trace();
  std::string forward, backward;
  for (int i = 0; i < 40; ++i) {
    std::string name = "t";
    name += std::to_string(i);
    name += ".sac";
    input.write(path(name));
    forward += ' ';
    forward += name;
    backward.insert(0, name);
    backward.insert(0, 1, ' ');
  }
  put("event.list", event_list);
  testsupport::run_options o;
  std::string script = "timeout 60 \"$0\"";
  script += forward;
  script += " > /dev/null & a=$!; timeout 60 \"$0\"";
  script += backward;
  script += " > /dev/null & b=$!; wait $a && wait $b";
  o.args = {"-c", script, EPISTAMP_BIN};
  o.cwd = dir.path();
  o.set_env = {{"SACAUX", testsupport::sacaux_dir()}};

  auto r = testsupport::run_program("/bin/sh", o);

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (int i = 0; i < 40; ++i) {
    std::string name = "t";
    name += std::to_string(i);
    const std::string bytes = contents(name + ".sac");
    EXPECT_EQ(testsupport::real_at(bytes, 4 * word::B), 10.0f) << i;
    EXPECT_EQ(testsupport::real_at(bytes, 4 * word::EVLA), -35.5f) << i;
  }
}

TEST_F(Stamping, LinkAtTheLogIsRefusedAndNamed) {
  testsupport::temp_dir elsewhere;
  const std::string target = elsewhere.file("other.log");
  testsupport::write_file(target, "kept\n");
  std::filesystem::create_symlink(target, path("epistamp.log"));
  const std::string original = velocity_trace().bytes();
  put("a.sac", original);
  put("event.list", event_list);

  auto r = run({"a.sac"});

  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "epistamp: cannot open \"epistamp.log\" for appending: it is a symbolic link\n");
  EXPECT_EQ(testsupport::read_file(target), "kept\n");
  EXPECT_EQ(contents("a.sac"), original);
}

}  // namespace
