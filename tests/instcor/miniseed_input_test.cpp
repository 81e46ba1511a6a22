// instcor's command line on miniSEED files as data centres send them: each
// channel corrected as a trace of its own, its output named after the
// channel with the header a SAC file of it carries, a channel with a gap
// failing alone, and the same bytes as the correction of the channel's
// samples given as a SAC file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mseedio/trace_files.h"
#include "tests/instcor/command_line_fixture.h"
#include "tests/mseedio/miniseed_writer.h"
#include "traceio/trace.h"

namespace {

using namespace instcor_test;
namespace word = ts::word;
namespace textpos = ts::textpos;
using testsupport::channel_block;
using testsupport::miniseed_records;
using testsupport::sample_encoding;
using testsupport::utc_time;

constexpr float delta = 0.05f;
const std::vector<cosine> ground = {{1000.0, 0.4, 0.3}, {400.0, 1.1, 1.1}, {300.0, 0.16, 0.7}};

// 2020-05-02 (day 123) 01:02:15.5047: the first sample 0.7 ms past a millisecond.
const std::int64_t t0 = utc_time(2020, 123, 1, 2, 15, 504700);
constexpr std::int64_t second = 1000000;

std::vector<double> ground_samples(int count, double scale) {
  std::vector<double> values;
  for (float v : cosines(ground, count, delta)) values.push_back(scale * v);
  return values;
}

// The records of a channel of station IU.STATION..BHZ at 20 samples/s,
// the samples as 32-bit floats.
std::string records(const std::string& station, std::int64_t start, std::vector<double> samples) {
  channel_block b{"IU", station, "", "BHZ", start, 20, std::move(samples)};
  b.encoding = sample_encoding::float32;
  return miniseed_records(b);
}

class MiniseedInput : public CommandLineRun {
 protected:
  std::string read(const std::string& name) const { return ts::read_file(work + "/" + name); }

  // A day file of three channels whose records are interleaved: ANMO and
  // COLA whole, GAPS with 10 s missing after its first 30 s.
  void day_file() const {
    const std::string anmo = records("ANMO", t0, ground_samples(1000, 1.0));
    const std::string cola = records("COLA", t0, ground_samples(1200, 0.5));
    const std::string gaps_a = records("GAPS", t0, ground_samples(600, 1.0));
    const std::string gaps_b = records("GAPS", t0 + 40 * second, ground_samples(400, 1.0));
    ts::write_file(data + "/day.mseed", gaps_a + anmo + cola + gaps_b);
  }
};

// The response of ANMO lies beside the file, that of COLA in the working
// directory, as RESP.NET.STA.LOC.CHA.
TEST_F(MiniseedInput, EachChannelIsATraceAndTheGapFailsOnlyItsChannel) {
  day_file();
  seismometer("ANMO", 1500.0, 0.2);
  seismometer("COLA", 800.0, 0.1);
  ASSERT_EQ(::rename((data + "/RESP.IU.COLA..BHZ").c_str(), (work + "/RESP.IU.COLA..BHZ").c_str()), 0);
  seismometer("GAPS", 1500.0, 0.2);

  auto r = cli({"-b", "0.1,0.2,4,5", "-d", "out", "data/day.mseed"});
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_TRUE(lines[0].starts_with("data/day.mseed:IU.ANMO..BHZ out/IU.ANMO..BHZ.sac nm/s 0.1 0.2 4.0 5.0 "))
      << lines[0];
  EXPECT_TRUE(lines[1].starts_with("data/day.mseed:IU.COLA..BHZ out/IU.COLA..BHZ.sac nm/s 0.1 0.2 4.0 5.0 "))
      << lines[1];
  EXPECT_EQ(lines[2], "2 corrected, 1 failed");
  EXPECT_NE(r.err.find("instcor: data/day.mseed:IU.GAPS..BHZ: not corrected: gap of 10 s at "
                       "2020-05-02T01:02:45.504700\n"),
            std::string::npos)
      << r.err;
  // miniSEED carries no station coordinates.
  EXPECT_NE(r.err.find("instcor: data/day.mseed:IU.ANMO..BHZ: warning: header field STLA is undefined\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(names_in(work + "/out"), (std::vector<std::string>{"IU.ANMO..BHZ.sac", "IU.COLA..BHZ.sac"}));

  struct expected {
    const char* file;
    const char* station;
    int npts;
  } outputs[] = {{"out/IU.ANMO..BHZ.sac", "ANMO", 1000}, {"out/IU.COLA..BHZ.sac", "COLA", 1200}};
  for (const expected& e : outputs) {
    const std::string bytes = read(e.file);
    EXPECT_EQ(ts::text_at(bytes, textpos::KNETWK), pad("IU", 8)) << e.file;
    EXPECT_EQ(ts::text_at(bytes, textpos::KSTNM), pad(e.station, 8)) << e.file;
    EXPECT_EQ(ts::text_at(bytes, textpos::KCMPNM), pad("BHZ", 8)) << e.file;
    const int reference[] = {2020, 123, 1, 2, 15, 504};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ts::int_at(bytes, 4 * (word::NZYEAR + i)), reference[i]) << e.file << i;
    EXPECT_NEAR(ts::real_at(bytes, 4 * word::B), 0.0007f, 1e-7f) << e.file;
    EXPECT_EQ(ts::real_at(bytes, 4 * word::DELTA), delta) << e.file;
    EXPECT_EQ(ts::int_at(bytes, 4 * word::NPTS), e.npts) << e.file;
    EXPECT_EQ(ts::int_at(bytes, 4 * word::IFTYPE), 1) << e.file;  // ITIME
    EXPECT_EQ(ts::int_at(bytes, 4 * word::IDEP), 7) << e.file;    // IVEL
    EXPECT_EQ(ts::int_at(bytes, 4 * word::LEVEN), 1) << e.file;
  }

  // With -s the outputs lie beside the file, named after their channels.
  auto beside = cli({"-q", "-b", "0.1,0.2,4,5", "-s", ".v", "data/day.mseed"});
  EXPECT_EQ(beside.status, 1);
  EXPECT_EQ(beside.err, "instcor: data/day.mseed:IU.GAPS..BHZ: not corrected: gap of 10 s at "
                        "2020-05-02T01:02:45.504700\n");
  EXPECT_TRUE(read("out/IU.ANMO..BHZ.sac") == ts::read_file(data + "/IU.ANMO..BHZ.sac.v"));
  EXPECT_TRUE(read("out/IU.COLA..BHZ.sac") == ts::read_file(data + "/IU.COLA..BHZ.sac.v"));
  EXPECT_TRUE(names_in(tmp).empty());
}

TEST_F(MiniseedInput, OneOutputNamedForSeveralChannelsIsAUsageError) {
  day_file();
  auto r = cli({"-o", "out.sac", "data/day.mseed"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.starts_with("instcor: --output names the output of one trace only; data/day.mseed holds 3 "
                                "channels\nusage: "))
      << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(ts::file_exists(work + "/out.sac"));

  // The same channel in two files would be written twice to one name.
  ts::write_file(data + "/again.mseed", records("ANMO", t0, ground_samples(100, 1.0)));
  ts::write_file(data + "/later.mseed", records("ANMO", t0 + 3600 * second, ground_samples(100, 1.0)));
  auto twice = cli({"-d", "out", "data/again.mseed", "data/later.mseed"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_TRUE(twice.err.starts_with("instcor: two traces would be written to out/IU.ANMO..BHZ.sac\n")) << twice.err;
  EXPECT_FALSE(ts::file_exists(work + "/out"));
}

// The channel read from miniSEED and written as a SAC file by the
// trace-file layer: both corrections give the same bytes, figures too.
TEST_F(MiniseedInput, AChannelIsCorrectedAsTheSacFileOfItsSamples) {
  seismometer("ANMO", 1500.0, 0.2);
  ts::write_file(data + "/one.mseed", records("ANMO", t0, ground_samples(1500, 1.0)));
  mseedio::trace_file listed = mseedio::read_trace_file(data + "/one.mseed");
  ASSERT_EQ(listed.format, mseedio::trace_format::miniseed);
  ASSERT_EQ(listed.traces.size(), 1u);
  ASSERT_TRUE(listed.traces[0].ok()) << listed.traces[0].failure;
  const traceio::trace& t = *listed.traces[0].trace;
  ASSERT_EQ(traceio::write_trace(data + "/anmo.sac", t.header, t.samples, {}, posixio::replace_mode::fresh_file), 0);

  for (const std::vector<std::string>& band : {std::vector<std::string>{"-b", "0.1,0.2,4,5"},
                                               std::vector<std::string>{}}) {
    std::vector<std::string> from_miniseed = band, from_sac = band;
    for (const char* a : {"-u", "nm", "-d", "m", "--plot", "mfig", "data/one.mseed"}) from_miniseed.push_back(a);
    for (const char* a : {"-u", "nm", "-o", "IU.ANMO..BHZ.sac", "--plot", "sfig", "data/anmo.sac"})
      from_sac.push_back(a);
    auto m = cli(from_miniseed);
    auto s = cli(from_sac);
    ASSERT_EQ(m.status, 0) << m.err;
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_TRUE(read("m/IU.ANMO..BHZ.sac") == read("IU.ANMO..BHZ.sac")) << band.size();
    EXPECT_TRUE(read("mfig/IU.ANMO..BHZ.sac.svg") == read("sfig/IU.ANMO..BHZ.sac.svg")) << band.size();
    // The lines differ in the names of the trace and its output only.
    const std::vector<std::string> mw = words_of(lines_of(m.out)[0]), sw = words_of(lines_of(s.out)[0]);
    ASSERT_EQ(mw.size(), 8u) << m.out;
    EXPECT_EQ(std::vector<std::string>(mw.begin() + 2, mw.end()), std::vector<std::string>(sw.begin() + 2, sw.end()));
  }
}

}  // namespace
