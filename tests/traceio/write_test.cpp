/*
 * Checks what wsac1 and wsac0 put on disk and what they leave alone when they fail. wsac1 sets up
 * a fresh header in memory and writes it with the samples; wsac0 writes the header as it stands,
 * so tests call wsac1 first, change fields and then call wsac0. Results are read back as raw bytes
 * at fixed offsets, which keeps the reading code out of most checks. Directory listings show that
 * neither a failed nor a successful write leaves stray files.
 */
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "tests/traceio/trace_test.h"

namespace {

using testsupport::int_at;
using testsupport::real_at;
using testsupport::sac_bytes;
using testsupport::text_at;

// Sorted because readdir promises no order, so callers can compare with a fixed list.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

class WriteTest : public trace_test {};

TEST_F(WriteTest, FreshTraceIsATimeSeriesWithEverythingElseUndefined) {
  float samples[3] = {1.0f, -2.0f, 0.5f};
  int nerr = -1;
  traceio::wsac1(dir.file("fresh.sac"), samples, 3, 10.0f, 0.25f, nerr);
  ASSERT_EQ(nerr, 0);
  std::string bytes = testsupport::read_file(dir.file("fresh.sac"));
  EXPECT_EQ(bytes, machine_order_bytes(sac_bytes({1.0f, -2.0f, 0.5f}, 0.25f, 10.0f)));
  // Literal offsets check the layout apart from the sac_bytes helper used above. E is 10 + 2 *
  // 0.25 = 10.5.
  EXPECT_EQ(real_at(bytes, 24), 10.5f);                    // E
  EXPECT_EQ(int_at(bytes, 304), 6);                        // NVHDR
  EXPECT_EQ(int_at(bytes, 340), 1);                        // IFTYPE = ITIME
  EXPECT_EQ(text_at(bytes, 448, 16), "-12345          ");  // KEVNM
}

TEST_F(WriteTest, HeaderInMemoryIsWrittenAtThePublishedOffsets) {
  float samples[4] = {4, 3, 2, 1};
  int nerr = -1;
  traceio::wsac1(dir.file("a.sac"), samples, 4, 0.0f, 1.0f, nerr);
  traceio::setfhv("T6", 0.125f, nerr);
  traceio::setfhv("USER6", -7.5f, nerr);
  traceio::setfhv("STLA", 34.9f, nerr);
  traceio::setnhv("NZYEAR", 2021, nerr);
  traceio::setihv("IDEP", "IVEL", nerr);
  traceio::setihv("IZTYPE", "IO", nerr);
  traceio::setlhv("LPSPOL", true, nerr);
  traceio::setlhv("LCALDA", false, nerr);
  traceio::setkhv("KSTNM", "COLA", nerr);
  traceio::setkhv("KEVNM", "Alaska", nerr);
  traceio::setkhv("KT6", "llf", nerr);
  traceio::setkhv("KCMPNM", "BHZ", nerr);
  traceio::setkhv("KINST", "STS-1", nerr);
  ASSERT_EQ(nerr, 0);
  // The scratch header from wsac1, with the fields set since, is what gets written; the null x is
  // accepted because LEVEN is still true.
  traceio::wsac0(dir.file("b.sac"), nullptr, samples, nerr);
  ASSERT_EQ(nerr, 0);

  std::string bytes = testsupport::read_file(dir.file("b.sac"));
  // A header of 632 bytes and four samples of 4 bytes.
  ASSERT_EQ(bytes.size(), 632u + 16u);
  EXPECT_EQ(real_at(bytes, 64), 0.125f);
  EXPECT_EQ(real_at(bytes, 184), -7.5f);
  EXPECT_EQ(real_at(bytes, 124), 34.9f);
  EXPECT_EQ(int_at(bytes, 280), 2021);
  // NPTS, which comes from the wsac1 call and not from a setter.
  EXPECT_EQ(int_at(bytes, 316), 4);
  EXPECT_EQ(int_at(bytes, 344), 7);
  EXPECT_EQ(int_at(bytes, 348), 11);
  EXPECT_EQ(int_at(bytes, 420), 1);
  EXPECT_EQ(int_at(bytes, 424), 1);
  EXPECT_EQ(int_at(bytes, 432), 0);
  EXPECT_EQ(text_at(bytes, 440), "COLA    ");
  EXPECT_EQ(text_at(bytes, 448, 16), "Alaska          ");
  EXPECT_EQ(text_at(bytes, 536), "llf     ");
  EXPECT_EQ(text_at(bytes, 600), "BHZ     ");
  EXPECT_EQ(text_at(bytes, 624), "STS-1   ");
  EXPECT_EQ(testsupport::samples_of(bytes), (std::vector<float>{4, 3, 2, 1}));
}

TEST_F(WriteTest, UnevenlySpacedTraceGetsItsXSectionAfterTheSamples) {
  float y[3] = {1, 2, 3};
  float x[3] = {10, 20, 40};
  int nerr = -1;
  traceio::wsac1(dir.file("a.sac"), y, 3, 0.0f, 1.0f, nerr);
  traceio::setlhv("LEVEN", false, nerr);
  // The arguments are x, then y, but the file holds y first. NPTS remains 3 although six values
  // follow the header.
  traceio::wsac0(dir.file("uneven.sac"), x, y, nerr);
  ASSERT_EQ(nerr, 0);
  std::string bytes = testsupport::read_file(dir.file("uneven.sac"));
  EXPECT_EQ(int_at(bytes, 420), 0);
  EXPECT_EQ(testsupport::samples_of(bytes), (std::vector<float>{1, 2, 3, 10, 20, 40}));
}

TEST_F(WriteTest, WriteThatCannotStartFailsAndTouchesNothing) {
  float samples[2] = {1, 2};
  ::mkdir(dir.file("taken").c_str(), 0755);
  // A file inside makes the directory one that cannot simply be removed or replaced, and its name
  // is checked after each case.
  testsupport::write_file(dir.file("taken/inside"), "kept");
  struct refused_case {
    const char* what;
    std::string name;
    bool undefined_npts;
    int nerr;
  };
  const refused_case cases[] = {
      {"directory missing", dir.file("no-such-dir/x.sac"), false, traceio::err_cannot_create},
      {"name is a directory", dir.file("taken"), false, traceio::err_cannot_create},
      {"NPTS undefined", dir.file("x.sac"), true, traceio::err_no_npts},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int nerr = -1;
    // Gives each case a fresh header with NPTS 2, so the undefined NPTS of one case cannot carry
    // over to another. The file itself is removed to keep the listing below down to "taken".
    traceio::wsac1(dir.file("scratch.sac"), samples, 2, 0.0f, 1.0f, nerr);
    ::unlink(dir.file("scratch.sac").c_str());
    if (c.undefined_npts) traceio::setnhv("NPTS", -12345, nerr);
    testing::internal::CaptureStderr();
    traceio::wsac0(c.name, nullptr, samples, nerr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nerr, c.nerr);
    EXPECT_EQ(err.rfind("ERROR " + std::to_string(c.nerr) + ": ", 0), 0u) << err;
    // An exact listing also catches a temporary file left behind by the failed write.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"taken"}));
    EXPECT_EQ(names_in(dir.file("taken")), (std::vector<std::string>{"inside"}));
  }
}

TEST_F(WriteTest, WriteCutShortByTheFileSizeLimitLeavesTheOldFile) {
  const std::string old_content = sac_bytes({9, 9, 9}, 1.0f).bytes();
  testsupport::write_file(dir.file("old.sac"), old_content);
  std::vector<float> samples(10000, 1.0f);

  // The limit is lowered in a child because it holds for a whole process, and lowering the hard
  // limit too means an ordinary process could not raise it again.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The new trace needs 632 + 10000 * 4 = 40632 bytes, so the write runs into the limit of 4096
    // partway.
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int nerr = -1;
    traceio::wsac1(dir.file("old.sac"), samples.data(), 10000, 0.0f, 1.0f, nerr);
    ::_exit(nerr);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Passing the limit raises SIGXFSZ, which ends a process by default. A normal exit shows that
  // the write got an error to report instead.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  // An exit status carries eight bits, so this comparison works for error numbers up to 255.
  EXPECT_EQ(WEXITSTATUS(status), traceio::err_write_failed);
  EXPECT_EQ(testsupport::read_file(dir.file("old.sac")), old_content);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"old.sac"}));
}

TEST_F(WriteTest, SymbolicLinkAtTheNameIsReplacedAndItsTargetKept) {
  testsupport::write_file(dir.file("target"), "precious");
  // The relative target is resolved from the link's own directory, so it names the file just
  // written.
  ASSERT_EQ(::symlink("target", dir.file("link.sac").c_str()), 0);
  float samples[2] = {1, 2};
  int nerr = -1;
  traceio::wsac1(dir.file("link.sac"), samples, 2, 0.0f, 1.0f, nerr);
  ASSERT_EQ(nerr, 0);

  struct stat st;
  // lstat looks at the name itself; stat would follow a link and report a regular file even if the
  // link were still there.
  ASSERT_EQ(::lstat(dir.file("link.sac").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(testsupport::read_file(dir.file("target")), "precious");
  EXPECT_EQ(testsupport::read_file(dir.file("link.sac")),
            machine_order_bytes(sac_bytes({1, 2}, 1.0f)));
}

TEST_F(WriteTest, NewFileGets0666LessTheUmask) {
  for (mode_t mask : {022, 027, 077}) {
    SCOPED_TRACE(mask);
    mode_t previous = ::umask(mask);
    float samples[1] = {1};
    int nerr = -1;
    std::string name = dir.file(std::to_string(mask) + ".sac");
    // The umask belongs to the whole process, so it is put back right after the write, before an
    // assertion can leave the test.
    traceio::wsac1(name, samples, 1, 0.0f, 1.0f, nerr);
    ::umask(previous);
    ASSERT_EQ(nerr, 0);
    struct stat st;
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    // For 027 this is 0666 & ~027 = 0640. The mask 07777 takes in the set-id and sticky bits,
    // which must be clear.
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
  }
}

TEST_F(WriteTest, TrailingBlanksOfTheNameAreNotPartOfIt) {
  float samples[1] = {1};
  int nerr = -1;
  // Six blanks here and three in the read below: both must lead to the same file, named without
  // blanks.
  traceio::wsac1(dir.file("named.sac") + "      ", samples, 1, 0.0f, 1.0f, nerr);
  ASSERT_EQ(nerr, 0);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"named.sac"}));
  trace_read r = read_trace(dir.file("named.sac") + "   ", 1);
  EXPECT_EQ(r.nerr, 0);
}

}  // namespace
