// The instrument response: evalresp asked for the bins of the trace
// spectrum, awk's copy read record by record, and the ways the retrieval
// ends when the response file is missing or the copy is unusable.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "freeform/output.h"
#include "instcor/response_retrieval.h"
#include "tests/instcor/instcor_fixture.h"

namespace {

using namespace instcor_test;
using instcor::records_outcome;

TEST(ResponseRecords, ThreeNumbersPerRecordReadFreeForm) {
  struct Case {
    const char* text;
    int count;
    records_outcome::kind result;
    int record;
  } cases[] = {
      {"0 1.5 -2.5\n1,2,3\n2\t+4.0D1\t-5e-1\r\n", 3, records_outcome::ok, 0},
      {"  0.0   1.0E+00  2.0E+00 more words\n", 1, records_outcome::ok, 0},
      {"0 1 2\n1 2 3", 2, records_outcome::ok, 0},
      {"0 1 2\n1 2 3\n", 3, records_outcome::too_few, 3},
      {"", 1, records_outcome::too_few, 1},
      {"0 1 2\n0.1 abc 0\n", 2, records_outcome::not_three_numbers, 2},
      {"0 1\n2 3 4\n", 2, records_outcome::not_three_numbers, 1},
      {"0 1 2\n\n1 2 3\n", 2, records_outcome::not_three_numbers, 2},
      {"", 0, records_outcome::ok, 0},
  };
  for (const auto& c : cases) {
    specaid::cfloat r[3] = {};
    records_outcome o = instcor::parse_response_records(c.text, c.count, r);
    EXPECT_EQ(o.result, c.result) << c.text;
    EXPECT_EQ(o.record, c.record) << c.text;
  }
  specaid::cfloat r[3];
  instcor::parse_response_records("0 1.5 -2.5\n1,2,3\n2\t+4.0D1\t-5e-1\r\n", 3, r);
  EXPECT_EQ(r[0], specaid::cfloat(1.5f, -2.5f));
  EXPECT_EQ(r[1], specaid::cfloat(2.0f, 3.0f));
  EXPECT_EQ(r[2], specaid::cfloat(40.0f, -0.5f));
}

class Retrieval : public InstcorRun {
 protected:
  // Info level 1, convolution: the run goes through the whole retrieval.
  ts::run_result convolve(const std::string& resp) const {
    return run("1\nin.sac\nout.sac\n" + resp + "\n1\n");
  }
};

TEST_F(Retrieval, EvalrespIsAskedForExactlyTheBinFrequencies) {
  struct Case {
    int npts;
    float delta;
    const char* station;
    const char* channel;
    const char* args_station;  // the first 5 characters of KSTNM
    const char* args_channel;  // KCMPNM before the mapping
    int nhalf;
  } cases[] = {
      {1000, 0.05f, "ANMO", "LPZ", "ANMO", "LPZ", 513},
      {4096, 0.01f, "ABCDEFG", "BHZ", "ABCDE", "BHZ", 2049},
      {5, 1.0f, "PFO", "IPE1", "PFO", "IPE1", 5},
  };
  install_evalresp();
  ts::write_file(in_work("RESP.IU.ANMO..BHZ"), "a response file\n");
  for (const auto& c : cases) {
    trace(std::vector<float>(static_cast<std::size_t>(c.npts), 1.0f), c.delta, c.station, c.channel)
        .write(in_work("in.sac"));
    auto r = convolve("RESP.IU.ANMO..BHZ");
    ASSERT_EQ(r.status, 0) << r.err;

    const int nfft = 2 * (c.nhalf - 1);
    const float df = 1.0f / (static_cast<float>(nfft) * c.delta);
    const std::string fmax = freeform::format_real(df * static_cast<float>(c.nhalf - 1));
    const std::string args = std::string(c.args_station) + "\n" + c.args_channel +
                             "\n2020\n123\n0\n" + fmax + "\n" + std::to_string(c.nhalf) +
                             "\n-u\nvel\n-s\nlin\n-r\ncs\n-f\nRESP.IU.ANMO..BHZ\n";
    EXPECT_EQ(evalresp_args(), args) << c.station;
    std::string command = args;
    std::replace(command.begin(), command.end(), '\n', ' ');
    command.pop_back();
    EXPECT_NE(r.out.find("\n evalresp " + command + "\n"), std::string::npos) << r.out;

    const std::string spectrum = ts::read_file(in_work("SPECTRA.IU.ANMO..BHZ"));
    EXPECT_EQ(ts::read_file(in_work("SPECTRE.IU.ANMO..BHZ")), spectrum);
    EXPECT_EQ(std::count(spectrum.begin(), spectrum.end(), '\n'), c.nhalf);
  }
}

TEST_F(Retrieval, MissingResponseFile) {
  struct Case {
    const char* answer;
    const char* station;
    const char* says;  // what the run writes after the question
    bool output_written;
  } cases[] = {
      {"n", "ANMO", "", false},
      {"y", "XYZ", " instrument response could not be found and\n will not be used.\n \n", true},
      {"y", "PFO",
       " no such option\n response retrieving could not be completed\n error= 1\n", false},
  };
  install_evalresp();
  for (const auto& c : cases) {
    std::remove(in_work("out.sac").c_str());
    trace(cosines({{1.0, 0.5, 0.0}}, 64, 0.05), 0.05f, c.station).write(in_work("in.sac"));
    auto r = run("1\nin.sac\nout.sac\nRESP.missing\n" + std::string(c.answer) + "\n1\n");
    EXPECT_EQ(r.status, 0) << c.station << r.err;
    EXPECT_EQ(r.err, "") << c.station;
    const std::string question = "continue? (y/n): ";
    const auto at = r.out.find(question);
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" error:   1 when accessing RESP.missing    \n"), std::string::npos)
        << r.out;
    const std::string after = r.out.substr(at + question.size());
    EXPECT_EQ(after.substr(0, std::string_view(c.says).size()), c.says) << c.station;
    if (!c.output_written) {
      EXPECT_EQ(after, c.says) << c.station;
    }
    EXPECT_EQ(ts::file_exists(in_work("out.sac")), c.output_written) << c.station;
    EXPECT_EQ(evalresp_args(), "") << "evalresp is not started";
    if (c.output_written) {
      // No response: the convolution gives a trace of zeros.
      for (float v : ts::samples_of(ts::read_file(in_work("out.sac")))) ASSERT_EQ(v, 0.0f);
    }
  }
}

TEST_F(Retrieval, UnusableCopyEndsTheRunWithAnInputError) {
  struct Case {
    int missing_records;
    int bad_record;
    const char* says;
  } cases[] = {
      {1, 0, "ends before record 33 of 33"},
      {0, 7, "record 7 of"},
  };
  trace(cosines({{1.0, 0.5, 0.0}}, 64, 0.05), 0.05f).write(in_work("in.sac"));
  ts::write_file(in_work("RESP.IU.ANMO..BHZ"), "a response file\n");
  for (const auto& c : cases) {
    evalresp_double d;
    d.missing_records = c.missing_records;
    d.bad_record = c.bad_record;
    install_evalresp(d);
    auto r = convolve("RESP.IU.ANMO..BHZ");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("SPECTRE.IU.ANMO..BHZ"), std::string::npos) << r.err;
    EXPECT_FALSE(ts::file_exists(in_work("out.sac")));
    EXPECT_EQ(r.out.find("convolve"), std::string::npos) << "no correction question";
  }
}

}  // namespace
