// The programs that write user files, each run into a fault of the file
// system: instcor writing its output (the dialogue's and the command
// line's), epistamp rewriting a trace, the sac stand-in's `w over`. The file
// system is full, the file-size limit is lower than the new file, or the
// directory is on a read-only mount. Each
// run ends with its messages and a failure status, the file that was there
// keeps its old bytes, and no temporary file is left beside it or in /tmp.
#include <gtest/gtest.h>
#include <dirent.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/faults/tmpfs_mount.h"
#include "tests/instcor/command_line_fixture.h"
#include "tests/instcor/instcor_fixture.h"
#include "tests/support/test_support.h"

namespace {

namespace ts = testsupport;
using instcor_test::InstcorRun;

enum class fault { full_file_system, file_size_limit, read_only_directory };

constexpr long long file_size_limit = 4096;  // below every new file the runs write
constexpr std::size_t tmpfs_bytes = 128 * 1024;
constexpr int larger_than_the_limit = 10000;  // samples: 40 KB

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(directory.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<float> ramp(int count) {
  std::vector<float> s;
  for (int i = 0; i < count; ++i) s.push_back(static_cast<float>(i % 101) - 50.0f);
  return s;
}

enum class program { epistamp, sac, instcor };

// A program run that replaces one file in the faulty directory "faulty"
// below its working directory.
struct writer {
  const char* what;
  program which;
  const char* file;     // the user file, relative to the working directory
  const char* message;  // its own, beside the trace-file layer's "ERROR <number>"
  // Under the file-size limit, where it differs: instcor's first file over
  // the limit is its trace spectrum in /tmp.
  const char* message_over_the_limit = nullptr;
};
void PrintTo(const writer& w, std::ostream* os) { *os << w.what; }

const writer writers[] = {
    {"EpistampRewrite", program::epistamp, "faulty/a.sac",
     "epistamp: faulty/a.sac: not stamped: write failed"},
    {"SacWriteOver", program::sac, "faulty/a.sac", "cannot write faulty/a.sac (error "},
    {"InstcorOutput", program::instcor, "faulty/out.sac",
     "instcor: output file faulty/out.sac not written", "instcor: the scratch file /tmp/specd."},
};

struct fault_case {
  const char* what;
  fault kind;
  int error_number;
};
void PrintTo(const fault_case& f, std::ostream* os) { *os << f.what; }

const fault_case faults_injected[] = {
    {"FullFileSystem", fault::full_file_system, 115},
    {"FileSizeLimit", fault::file_size_limit, 115},
    {"ReadOnlyDirectory", fault::read_only_directory, 101},
};

// InstcorRun gives every run a scratch working directory, a directory of
// stand-ins first on PATH and a user name of its own.
class WriteFault : public InstcorRun,
                   public ::testing::WithParamInterface<std::tuple<writer, fault_case>> {
 protected:
  const writer& program_run() const { return std::get<0>(GetParam()); }
  const fault_case& injected() const { return std::get<1>(GetParam()); }
  std::string faulty() const { return in_work("faulty"); }

  // The user file as a previous run left it, then the fault.
  void SetUp() override {
    ::mkdir(faulty().c_str(), 0755);
    if (injected().kind != fault::file_size_limit) {
      mount_ = std::make_unique<faults::tmpfs_mount>(faulty(), tmpfs_bytes);
      if (!mount_->mounted()) GTEST_SKIP() << "no tmpfs to fill or remount: " << mount_->why_not();
    }
    ts::sac_bytes previous(ramp(larger_than_the_limit), 0.05f);
    previous.reference_time(2004, 100, 12, 30, 25, 250).text(ts::textpos::KSTNM, "ANMO");
    old_bytes_ = previous.bytes();
    ts::write_file(in_work(program_run().file), old_bytes_);

    if (injected().kind == fault::full_file_system) {
      ASSERT_TRUE(mount_->fill_up()) << mount_->why_not();
    }
    if (injected().kind == fault::read_only_directory && !mount_->make_read_only())
      GTEST_SKIP() << "no read-only mount: " << mount_->why_not();
    names_before_ = names_in(faulty());
  }

  ts::run_result run_program() const {
    ts::run_options o;
    o.cwd = work;
    o.set_env = {{"SACAUX", ts::sacaux_dir()}};
    if (injected().kind == fault::file_size_limit) o.file_size_limit = file_size_limit;
    switch (program_run().which) {
      case program::epistamp:
        return run_epistamp(o);
      case program::sac:
        return run_sac(o);
      case program::instcor:
        break;
    }
    return run_instcor(o);
  }

  ts::run_result run_epistamp(ts::run_options o) const {
    ts::write_file(in_work("event.list"),
                   "-35.5 -120.25 3 10.5 2004 100 12 30 15.25 5.8 6.1 12 13 4 9\n");
    o.args = {"faulty/a.sac"};
    return ts::run_program(EPISTAMP_BIN, o);
  }

  ts::run_result run_sac(ts::run_options o) const {
    ts::write_file(in_work("smac"), " r faulty/a.sac\n w over\n");
    o.args = {"smac"};
    return ts::run_program(SAC_BIN, o);
  }

  // A convolution of a 2048-sample trace at info level 0. The outside
  // programs lift the soft file-size limit: the fault is instcor's own.
  ts::run_result run_instcor(ts::run_options o) const {
    instcor_test::evalresp_double d;
    d.also = "ulimit -S -f unlimited";
    install_evalresp(d);
    ts::write_script(bin + "/awk", "#!/bin/sh\nulimit -S -f unlimited\nexec /usr/bin/awk \"$@\"\n");
    ts::write_file(in_work("RESP.IU.ANMO..BHZ"), "a response file\n");
    instcor_test::trace(ramp(2048), 0.05f).write(in_work("in.sac"));
    o.input = "0\nin.sac\nfaulty/out.sac\nRESP.IU.ANMO..BHZ\n1\n";
    o.set_env.push_back({"USER", user});
    o.set_env.push_back({"XDG_RUNTIME_DIR", runtime});
    o.set_env.push_back({"PATH", bin + ":/usr/bin:/bin"});
    return ts::run_program(INSTCOR_BIN, o);
  }

  // Temporaries the run may have left in /tmp for its scratch files.
  std::vector<std::string> hidden_scratch_in_tmp() const {
    std::vector<std::string> left;
    for (const std::string& name : names_in("/tmp"))
      if (name[0] == '.' && name.find(user) != std::string::npos) left.push_back(name);
    return left;
  }

  std::unique_ptr<faults::tmpfs_mount> mount_;
  std::string old_bytes_;
  std::vector<std::string> names_before_;
};

TEST_P(WriteFault, FailsWithItsMessagesAndKeepsTheOldFileWhole) {
  const ts::run_result r = run_program();

  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const std::string said = r.out + r.err;
  const char* message = injected().kind == fault::file_size_limit && program_run().message_over_the_limit
                            ? program_run().message_over_the_limit
                            : program_run().message;
  EXPECT_NE(said.find(message), std::string::npos) << said;
  EXPECT_NE(r.err.find("ERROR " + std::to_string(injected().error_number)), std::string::npos)
      << r.err;
  EXPECT_EQ(ts::read_file(in_work(program_run().file)), old_bytes_);
  EXPECT_EQ(names_in(faulty()), names_before_);
  for (const std::string& name : names_in(work)) EXPECT_NE(name[0], '.') << name;
  EXPECT_EQ(hidden_scratch_in_tmp(), std::vector<std::string>{});
}

// instcor's command line on the same faults names the system's reason: a
// read-only directory is found before the correction, a full one when the
// output is written.
class CommandLineWriteFault : public instcor_test::CommandLineRun {};

TEST_F(CommandLineWriteFault, NamesTheSystemsReasonAndLeavesNothingBeside) {
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("in.sac", "ANMO", ramp(2048));
  struct Case {
    fault kind;
    const char* reason;
  } cases[] = {{fault::full_file_system, "No space left on device"},
               {fault::read_only_directory, "Read-only file system"}};
  for (const Case& c : cases) {
    const std::string faulty = work + "/faulty" + std::to_string(static_cast<int>(c.kind));
    ::mkdir(faulty.c_str(), 0755);
    faults::tmpfs_mount mount(faulty, tmpfs_bytes);
    if (!mount.mounted()) GTEST_SKIP() << "no tmpfs to fill or remount: " << mount.why_not();
    if (c.kind == fault::full_file_system) {
      ASSERT_TRUE(mount.fill_up()) << mount.why_not();
    }
    if (c.kind == fault::read_only_directory && !mount.make_read_only())
      GTEST_SKIP() << "no read-only mount: " << mount.why_not();
    const std::vector<std::string> before = names_in(faulty);
    const std::string output = faulty.substr(work.size() + 1) + "/out.sac";
    auto r = cli({"-b", "0.1,0.2,4,5", "-o", output, "data/in.sac"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "instcor: data/in.sac: not corrected: cannot write the output " + output + ": " + c.reason + "\n");
    EXPECT_EQ(names_in(faulty), before);
    EXPECT_TRUE(names_in(tmp).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, WriteFault,
    ::testing::Combine(::testing::ValuesIn(writers), ::testing::ValuesIn(faults_injected)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).what) + std::get<1>(info.param).what;
    });

}  // namespace
