// tracehdr -c as a rewriter in place: the bytes after the samples are
// kept, a FIFO is never replaced, and rewriters of one file at the same
// time take turns so that no edit is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using testsupport::run_options;
using testsupport::run_result;
using testsupport::sac_bytes;
namespace word = testsupport::word;
namespace textpos = testsupport::textpos;

sac_bytes small_trace() {
  sac_bytes t({1.0f, 2.0f, 3.0f, 4.0f}, 0.5f, 0.0f);
  t.reference_time(2004, 100, 12, 30, 25, 250).text(textpos::KSTNM, "COLA");
  return t;
}

std::string trace_name(int i) {
  std::string name = "t";
  name += std::to_string(i);
  name += ".sac";
  return name;
}

// After sh -c and the script, the next arguments become $0 and $1. Scripts therefore call tracehdr
// as "$0" and epistamp as "$1", quoted so that a path with spaces still works.
run_result shell(const std::string& script, const std::string& cwd) {
  run_options o;
  o.args = {"-c", script, TRACEHDR_BIN, EPISTAMP_BIN};
  o.cwd = cwd;
  o.set_env = {{"SACAUX", testsupport::sacaux_dir()}};
  return testsupport::run_program("/bin/sh", o);
}

TEST(TracehdrRewrite, BytesAfterTheSamplesAreKeptInEitherByteOrder) {
  testsupport::temp_dir dir;
  // The tail must not be swapped with the samples. The repeated byte would hide that, but the text
  // shows it: in words of 4 bytes "trailing" would turn into "iartgnil".
  std::string more(16, '\x7f');
  more += "trailing";
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    testsupport::write_file(dir.file("a.sac"), small_trace().bytes(big_endian) + more);

    run_result r = shell("exec \"$0\" -c STEL=84 a.sac", dir.path());

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testsupport::read_file(dir.file("a.sac")),
              small_trace().real(word::STEL, 84.0f).bytes(big_endian) + more);
  }
}

TEST(TracehdrRewrite, FifoIsNotARegularFileAndStaysAFifo) {
  testsupport::temp_dir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);

  // timeout ends a run that hangs on the FIFO. It then exits with a status other than 1, so the
  // test fails instead of blocking.
  run_result r = shell("exec timeout 20 \"$0\" -c STEL=84 fifo", dir.path());

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tracehdr: fifo: not a regular file\n");
  struct stat st;
  // lstat looks at the name itself, so a replacement by a regular file or a link would show.
  ASSERT_EQ(::lstat(dir.file("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// 40 files, each edited by two rewriters started at once: every file ends
// with both edits.
TEST(TracehdrRewrite, TwoRewritersAtOnceLoseNoEdit) {
  testsupport::temp_dir dir;
  constexpr int files = 40;
  for (int i = 0; i < files; ++i) small_trace().write(dir.file(trace_name(i)));

  // Both rewriters of a file go to the background and the loop does not pause between files. The
  // 40 in the script must equal files.
  run_result r = shell(
      "i=0; while [ $i -lt 40 ]; do"
      " \"$0\" -c KNETWK=IU t$i.sac & \"$0\" -c KHOLE=00 t$i.sac & i=$((i + 1)); done; wait",
      dir.path());

  ASSERT_EQ(r.status, 0) << r.err;
  // A bare wait returns 0 whatever the jobs returned, so a failed rewriter shows only in its
  // message or in the bytes below.
  EXPECT_EQ(r.err, "");
  int lost = 0;
  for (int i = 0; i < files; ++i) {
    const std::string bytes = testsupport::read_file(dir.file(trace_name(i)));
    // The edits set different fields, so either order ends in the same bytes. An edit made from a
    // stale copy would leave the other field undefined.
    if (bytes != small_trace().text(textpos::KNETWK, "IU").text(textpos::KHOLE, "00").bytes()) ++lost;
  }
  EXPECT_EQ(lost, 0) << "of " << files << " files";
}

TEST(TracehdrRewrite, TracehdrAndEpistampAtOnceLoseNoEdit) {
  testsupport::temp_dir dir;
  constexpr int files = 40;
  for (int i = 0; i < files; ++i) small_trace().write(dir.file(trace_name(i)));
  // The event is at 12:30:15.25 and the trace's reference time is 12:30:25.250 on the same day. A
  // start at the reference time is thus 10 s after the event, which is the B = 10.0 checked below.
  testsupport::write_file(dir.file("event.list"),
                          "-35.5 -120.25 3 10.5 2004 100 12 30 15.25 5.8 6.1 12 13 4 9\n");

  run_result r = shell(
      "i=0; while [ $i -lt 40 ]; do"
      " \"$0\" -c KNETWK=IU t$i.sac & \"$1\" t$i.sac > /dev/null & i=$((i + 1)); done; wait",
      dir.path());

  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  int lost = 0;
  for (int i = 0; i < files; ++i) {
    const std::string bytes = testsupport::read_file(dir.file(trace_name(i)));
    // Texts are padded with blanks to the 8 bytes of their field.
    const bool edited = bytes.substr(textpos::KNETWK, 8) == "IU      ";
    const bool stamped = testsupport::real_at(bytes, 4 * word::EVLA) == -35.5f &&
                         testsupport::real_at(bytes, 4 * word::B) == 10.0f;
    if (!edited || !stamped) ++lost;
  }
  EXPECT_EQ(lost, 0) << "of " << files << " files";
}

}  // namespace
