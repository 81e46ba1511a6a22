// epistamp rewriting a batch of traces on a disk that cannot write one of
// them back (a preloaded fsync that fails for files of one size): that
// trace is named as not stamped and keeps its old bytes, the others of the
// batch, before and after it, are stamped, and nothing is left beside them.
#include <gtest/gtest.h>
#include <dirent.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace ts = testsupport;

std::vector<float> ramp(int count) {
  std::vector<float> s;
  for (int i = 0; i < count; ++i) s.push_back(static_cast<float>(i % 101) - 50.0f);
  return s;
}

std::string trace_of(int samples) {
  ts::sac_bytes trace(ramp(samples), 0.05f);
  trace.reference_time(2004, 100, 12, 30, 25, 250).text(ts::textpos::KSTNM, "ANMO");
  return trace.bytes();
}

std::vector<std::string> hidden_names_in(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(directory.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (e->d_name[0] == '.' && std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.push_back(e->d_name);
    ::closedir(d);
  }
  return names;
}

TEST(SyncFault, FailsOnlyTheTraceThatCannotBeWrittenBackAndKeepsItsOldBytes) {
  const ts::temp_dir dir;
  ts::write_file(dir.file("event.list"),
                 "-35.5 -120.25 3 10.5 2004 100 12 30 15.25 5.8 6.1 12 13 4 9\n");
  const std::string usual = trace_of(1000), unlucky = trace_of(1500);
  const std::vector<std::string> names = {"a.sac", "b.sac", "bad.sac", "c.sac", "d.sac"};
  for (const std::string& name : names) ts::write_file(dir.file(name), name == "bad.sac" ? unlucky : usual);

  ts::run_options o;
  o.cwd = dir.path();
  o.args = names;
  const char* asan = std::getenv("ASAN_OPTIONS");
  o.set_env = {{"SACAUX", ts::sacaux_dir()},
               {"LD_PRELOAD", FSYNC_FAILS},
               {"FSYNC_FAILS_FOR_SIZE", std::to_string(unlucky.size())},
               {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}};
  const ts::run_result r = ts::run_program(EPISTAMP_BIN, o);

  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("epistamp: bad.sac: not stamped: write failed: Input/output error"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ts::read_file(dir.file("bad.sac")), unlucky);
  const std::string stamped = ts::read_file(dir.file("a.sac"));
  EXPECT_NE(stamped, usual);
  for (const char* name : {"b.sac", "c.sac", "d.sac"}) {
    EXPECT_EQ(ts::read_file(dir.file(name)), stamped) << name;
    EXPECT_EQ(r.err.find(std::string("epistamp: ") + name), std::string::npos) << r.err;
  }
  EXPECT_EQ(hidden_names_in(dir.path()), std::vector<std::string>{});
}

}  // namespace
