// examples/parallel-correct run on this machine (GNU parallel's ":") over a
// directory of short records cut from the bundled one, each with its
// response file: the outputs and figures are the bytes that one plain
// `instcor -j` run writes, and a trace that fails is named and fails the
// run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "traceio/trace.h"

namespace {

namespace ts = testsupport;
namespace fs = std::filesystem;
using traceio::field;

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// count samples of the record from sample first on, as location `location`.
void write_piece(const traceio::trace& record, int first, int count, const std::string& location,
                 const std::string& path) {
  traceio::header h = record.header;
  const float delta = h.real(field::DELTA);
  const float begin = h.real(field::B) + static_cast<float>(first) * delta;
  h.set_integer(field::NPTS, count);
  h.set_real(field::B, begin);
  h.set_real(field::E, traceio::end_time(begin, count, delta));
  h.set_text(field::KHOLE, location);
  const std::span<const float> samples(record.samples.data() + first, static_cast<std::size_t>(count));
  ASSERT_EQ(traceio::write_trace(path, h, samples, {}, posixio::replace_mode::scratch), 0) << path;
}

class ParallelCorrect : public ::testing::Test {
 protected:
  ParallelCorrect() {
    for (const char* d : {"bin", "work", "work/archive", "tmp", "parallel-home"}) fs::create_directory(dir.file(d));
    fs::create_symlink(INSTCOR_BIN, dir.file("bin/instcor"));
    fs::create_symlink(EVALRESP_BIN, dir.file("bin/evalresp"));
  }

  ts::run_result run(const std::string& program, std::vector<std::string> args) const {
    ts::run_options o;
    o.args = std::move(args);
    o.cwd = dir.file("work");
    o.set_env = {{"SACAUX", ts::sacaux_dir()},
                 {"PATH", dir.file("bin") + ":" + fs::path(PARALLEL_BIN).parent_path().string() + ":/usr/bin:/bin"},
                 {"TMPDIR", dir.file("tmp")},
                 {"HOME", dir.path()},
                 {"PARALLEL_HOME", dir.file("parallel-home")},
                 {"PARALLEL", "--will-cite"}};
    return ts::run_program(program, o);
  }

  std::string in_work(const std::string& name) const { return dir.file("work/" + name); }

  ts::temp_dir dir;
};

TEST_F(ParallelCorrect, SpreadsADirectoryOfTracesAndWritesWhatOnePlainRunWrites) {
  if (std::string(PARALLEL_BIN).empty() || !ts::file_exists(PARALLEL_BIN))
    GTEST_SKIP() << "GNU parallel (Debian parallel) is not installed";
  const std::string data = ts::source_dir() + "/examples/data/";
  const traceio::outcome<traceio::trace> record = traceio::read_trace(data + "IU.COLA.00.BHZ");
  ASSERT_TRUE(record.ok());
  // Six pieces of the record around the first arrivals, at two locations
  // with a response file each, and one whose location has none.
  std::vector<std::string> traces;
  for (int k = 0; k < 7; ++k) {
    const std::string location = k == 6 ? "20" : k % 2 == 0 ? "00" : "10";
    const std::string name = "archive/COLA-" + std::to_string(k) + "." + location + ".BHZ";
    write_piece(*record, 5000 + 1500 * k, 3000 + 700 * k, location, in_work(name));
    traces.push_back(name);
  }
  const std::string response = ts::read_file(data + "RESP.IU.COLA.00.BHZ");
  ts::write_file(in_work("archive/RESP.IU.COLA.00.BHZ"), response);
  const std::string location = "Location:    00";
  ASSERT_NE(response.find(location), std::string::npos);
  ts::write_file(in_work("archive/RESP.IU.COLA.10.BHZ"),
                 std::string(response).replace(response.find(location), location.size(), "Location:    10"));
  // The list as `ls archive/*` makes it: the response files among the traces.
  std::string list;
  for (const std::string& name : names_in(in_work("archive"))) list += "archive/" + name + "\n";
  ts::write_file(in_work("traces.list"), list);
  const std::vector<std::string> options = {"-u", "nm", "-b", "0.002 0.005 1 2"};

  std::vector<std::string> plain_args = {"-j", "2"};
  plain_args.insert(plain_args.end(), options.begin(), options.end());
  for (const char* a : {"-d", "plain", "--plot", "plain-figures"}) plain_args.push_back(a);
  for (const std::string& line : lines_of(list)) plain_args.push_back(line);
  const ts::run_result plain = run(INSTCOR_BIN, plain_args);

  std::vector<std::string> spread_args = {"-S", ":", "-n", "3", "traces.list"};
  spread_args.insert(spread_args.end(), options.begin(), options.end());
  for (const char* a : {"-d", "spread", "--plot", "spread-figures"}) spread_args.push_back(a);
  const ts::run_result spread = run(ts::source_dir() + "/examples/parallel-correct", spread_args);

  // The trace without a response file fails either way, and with it the run.
  EXPECT_EQ(plain.status, 1) << plain.err;
  EXPECT_EQ(spread.status, 1) << spread.err;
  const std::string failure =
      "instcor: archive/COLA-6.20.BHZ: not corrected: no response file RESP.IU.COLA.20.BHZ beside the trace or in "
      "the working directory\n";
  EXPECT_NE(spread.err.find(failure), std::string::npos) << spread.err;
  EXPECT_NE(spread.err.find("instcor: archive/RESP.IU.COLA.10.BHZ: skipped: a response file, not a trace\n"),
            std::string::npos)
      << spread.err;

  for (const auto& [mine, theirs] : {std::pair{"spread", "plain"}, std::pair{"spread-figures", "plain-figures"}}) {
    const std::vector<std::string> names = names_in(in_work(mine));
    EXPECT_EQ(names.size(), 6u) << mine;
    EXPECT_EQ(names, names_in(in_work(theirs)));
    for (const std::string& name : names)
      EXPECT_TRUE(ts::read_file(in_work(mine) + "/" + name) == ts::read_file(in_work(theirs) + "/" + name))
          << mine << "/" << name;
  }
  // One line per corrected trace, in the order of the list.
  std::vector<std::string> corrected;
  for (const std::string& line : lines_of(spread.out))
    if (line.starts_with("archive/")) corrected.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ(corrected, std::vector<std::string>(traces.begin(), traces.end() - 1)) << spread.out;
  EXPECT_TRUE(names_in(dir.file("tmp")).empty());
}

}  // namespace
