// Responses that would not be finite, and inputs that must not be read:
// the program refuses them with a message and exit status 1, the library
// with a response_error; a finite input gives a finite response.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

#include "standins/evalresp/responses.h"
#include "standins/evalresp/stage_evaluation.h"
#include "standins/evalresp/stationxml_reader.h"
#include "tests/evalresp/evalresp_run.h"
#include "tests/evalresp/resp_text.h"
#include "tests/support/test_support.h"

namespace {

using namespace standins::evalresp;
using evalresp_test::evalresp_in;
using testsupport::temp_dir;
using testsupport::write_file;

// 200 zeros and 200 poles at the same places: a response of A0 everywhere,
// whose products alone overflow.
std::string cancelling_pairs() {
  resptext::complex_list roots;
  // Each root lies at least 1414 from the origin, so 200 factors multiply to about 1e630 or more,
  // far beyond the largest double of about 1.8e308. The ratio stays finite only if zeros and poles
  // are combined as they go.
  for (int i = 0; i < 200; ++i) roots.emplace_back(-1e3 - i, 1e3 + i);
  return resptext::header() + resptext::poles_zeros(1, 'A', "M/S", 2.0, roots, roots) +
         resptext::gain(1, 1.0) + resptext::sensitivity(2.0);
}

TEST(FiniteResponse, CancellingPolesAndZerosGiveTheirRatio) {
  const std::vector<channel_epoch> epochs = parse_resp(cancelling_pairs());
  std::vector<double> f;
  for (int k = 0; k <= 1024; ++k) f.push_back(k * (10.0 / 1024));
  for (const std::complex<double>& h : evaluate_response(epochs.at(0), f)) {
    // ASSERT stops at the first bad value instead of reporting up to 1025 of them.
    ASSERT_TRUE(std::isfinite(h.real()) && std::isfinite(h.imag()));
    EXPECT_NEAR(std::abs(h), 2.0, 1e-9);
  }
}

// One run that must fail: says is the message after the file name, compared in full.
struct refused_run {
  const char* name;
  std::string resp;
  std::string args;  // after "TEST BHZ 2013 144 "
  std::string says;
};

class EvalrespRefusesNonFinite : public ::testing::TestWithParam<refused_run> {};

TEST_P(EvalrespRefusesNonFinite, NamesFrequencyAndStageAndWritesNothing) {
  const refused_run& c = GetParam();
  temp_dir dir;
  write_file(dir.file("RESP.XX.TEST.00.BHZ"), c.resp);
  const testsupport::run_result r = evalresp_in(dir, "TEST BHZ 2013 144 " + c.args + " -f RESP.XX.TEST.00.BHZ");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "evalresp: RESP.XX.TEST.00.BHZ: " + c.says + "\n");
  // A refused run must not leave a spectrum file, not even one holding the rows before the bad
  // frequency.
  EXPECT_FALSE(testsupport::file_exists(dir.file("SPECTRA.XX.TEST.00.BHZ")));
}

// A zero at the origin and a pole at -1: the response tends to 1 at high frequency, so what
// overflows is the angular frequency, not the response itself.
std::string one_pole() {
  return resptext::header() + resptext::poles_zeros(1, 'A', "M/S", 1.0, {{0, 0}}, {{-1, 0}}) +
         resptext::gain(1, 1.0) + resptext::sensitivity(1.0);
}

// Amplitude and gain are finite apart, but 1e300 * 1e10 = 1e310 is not.
std::string huge_list() {
  return resptext::header() + resptext::list_stage(1, "M/S", {{0.1, 1e300, 0}, {10, 1e300, 0}}, false) +
         resptext::gain(1, 1e10) + resptext::sensitivity(1e300, 1.0);
}

// The first grid is 0, 5e307 and 1e308 Hz, and 2 * pi * 5e307 is already about 3.1e308, so the
// middle frequency is the one named. In the last case the stage gives a finite 1e300; the overflow
// comes from the square of the angular frequency in the change of units, so the message names no
// stage.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvalrespRefusesNonFinite,
    ::testing::Values(
        refused_run{"FmaxAtTheEdgeOfDoubles", one_pole(), "0 1e308 3", "stage 1: the response at 5e+307 Hz is not finite"},
        refused_run{"ListAmplitudesOverflowWithTheGain", huge_list(), "0.1 10 3",
                    "stage 1: the response at 0.1 Hz is not finite"},
        refused_run{"DisplacementFromAccelerationAtTheEdge", resptext::gain_only("M/S**2", 1e300),
                    "0 1e300 2 -u dis", "the response to displacement at 1e+300 Hz is not finite"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EvalrespBoundedReading, RefusesWhatItMustNotRead) {
  temp_dir dir;
  write_file(dir.file("RESP.XX.TEST.00.BHZ"), resptext::gain_only("M/S", 1.0));
  // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a program
  // that did not check the file type first would hang.
  ASSERT_EQ(::mkfifo(dir.file("RESP.fifo").c_str(), 0600), 0);
  // With status 1, says is the whole error output; with status 2 it is the start of it, without
  // the program name. The count 2147483647 is the largest 32-bit int, and its frequencies alone
  // would take 17 GB as doubles.
  struct {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {"0 1 2147483647 -f RESP.XX.TEST.00.BHZ", 1, "evalresp: not enough memory for 2147483647 frequencies\n"},
      {"0 1 2 -f RESP.fifo", 1, "evalresp: RESP.fifo: not a regular file\n"},
      {"0 1 2 --max-size 100 -f RESP.XX.TEST.00.BHZ", 1,
       "evalresp: RESP.XX.TEST.00.BHZ: the file has " +
           std::to_string(resptext::gain_only("M/S", 1.0).size()) +
           " bytes, more than the 100 a response file may have\n"},
      {"0 1 2 --max-size 0 -f RESP.XX.TEST.00.BHZ", 2, "--max-size takes a number of bytes of at least 1"},
  };
  for (const auto& c : cases) {
    const testsupport::run_result r = evalresp_in(dir, "TEST BHZ 2013 144 " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    // The 10 is the length of "evalresp: ". For status 2 the text after the expected message is
    // not compared.
    EXPECT_EQ(r.err.substr(0, c.status == 2 ? 10 + c.says.size() : std::string::npos),
              c.status == 2 ? "evalresp: " + c.says : c.says)
        << c.args;
  }
}

// Documents that are not read as StationXML values of their elements would
// make them.
TEST(StationXmlText, DocumentsThatAreRefused) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string root = "<FDSNStationXML xmlns=\"http://www.fdsn.org/xml/station/1\" schemaVersion=\"1.1\">";
  const std::string tail = "</FDSNStationXML>\n";
  // Long enough to show that a message quotes the first 80 characters of a value and not all of
  // it. The x appended in the document makes it no number.
  const std::string long_value(10000, '7');
  // The UTF-16 text is built with an explicit length of 12 because it holds zero bytes; without
  // the length the string would end at the first of them.
  struct {
    const char* what;
    std::string text;
    std::string says;
  } cases[] = {
      {"after the root", head + root + tail + "<Network code=\"XX\"/>\n", "line 3: content after </FDSNStationXML>"},
      {"text after the root", head + root + tail + "trailing words\n", "content after </FDSNStationXML>"},
      {"UTF-16", std::string("\xFF\xFE<\0?\0x\0m\0l\0", 12), "line 1: the document is in UTF-16"},
      {"Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + root + tail,
       "line 1: the document's encoding is \"ISO-8859-1\"; only UTF-8 documents are read"},
      {"a long value", head + root + "<Network code=\"XX\"><Station code=\"S\"><Channel code=\"BHZ\" locationCode=\"\"><Latitude>" +
                           long_value + "x</Latitude></Channel></Station></Network>" + tail,
       "<Latitude>: \"" + long_value.substr(0, 80) + "...\" is not a number"},
  };
  temp_dir dir;
  for (const auto& c : cases) {
    write_file(dir.file("doc"), c.text);
    try {
      read_response_file(dir.file("doc"), false, {});
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const response_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
      // Keeps a message short whatever the document holds; the 10000-digit value is the case that
      // tests it.
      EXPECT_LT(std::string(e.what()).size(), 300u) << c.what;
    }
  }
}

TEST(StationXmlText, CommentsAndCdataInsideANumberAreSkipped) {
  // The comment splits a number in two: -5.9 and 43130E+01 must join to -5.943130E+01, which is
  // -59.4313. The CDATA section gives 12, and the plain text after it makes 12.5.
  const std::string doc =
      "<FDSNStationXML xmlns=\"http://www.fdsn.org/xml/station/1\" schemaVersion=\"1.1\"><Network code=\"XX\">"
      "<Station code=\"S\"><Channel code=\"BHZ\" locationCode=\"\"><Latitude>-5.9<!-- -->43130E+01</Latitude>"
      "<Longitude><![CDATA[12]]>.5</Longitude></Channel></Station></Network></FDSNStationXML>";
  const channel_epoch e = parse_stationxml(doc).at(0);
  EXPECT_DOUBLE_EQ(*e.place.latitude, -59.4313);
  EXPECT_DOUBLE_EQ(*e.place.longitude, 12.5);
}

}  // namespace
