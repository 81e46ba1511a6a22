// StationXML documents: read onto the same stages as RESP files, so that
// both forms of one channel give the same response.
#include "standins/evalresp/stationxml_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "standins/evalresp/resp_parser.h"
#include "standins/evalresp/stage_evaluation.h"
#include "standins/evalresp/unit_conversion.h"
#include "tests/evalresp/resp_text.h"
#include "tests/evalresp/evalresp_run.h"
#include "tests/support/test_support.h"

namespace {

using namespace standins::evalresp;
using cplx = std::complex<double>;
using testsupport::read_file;
using testsupport::temp_dir;
using testsupport::write_file;
using evalresp_test::evalresp_in;
using evalresp_test::rows_of;
using evalresp_test::words;

// One Channel element to be written. The fields go into the markup as they are, without escaping,
// so a test can put in any text, even a date that does not exist. The defaults make a channel open
// since 2000 whose sensitivity is 1 at 1 Hz and which has no Stage element. An empty sensitivity
// leaves the InstrumentSensitivity element out.
struct xml_channel {
  std::string stages{};  // the Stage elements
  std::string start = "2000-01-01T00:00:00";
  std::string end{};  // none when empty
  std::string location = "00";
  std::string sensitivity = "<InstrumentSensitivity><Value>1</Value><Frequency>1</Frequency>"
                            "<InputUnits><Name>M/S</Name></InputUnits><OutputUnits><Name>COUNTS</Name>"
                            "</OutputUnits></InstrumentSensitivity>";
};

std::string channel_element(const xml_channel& c) {
  return "<Channel code=\"BHZ\" locationCode=\"" + c.location + "\" startDate=\"" + c.start + "\"" +
         (c.end.empty() ? "" : " endDate=\"" + c.end + "\"") + ">\n<Response>\n" + c.sensitivity + "\n" +
         c.stages + "</Response>\n</Channel>\n";
}

std::string document(const std::vector<xml_channel>& channels) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<FDSNStationXML xmlns=\"http://www.fdsn.org/xml/station/1\" schemaVersion=\"1.2\">\n"
      "<Source>test</Source><Created>2026-01-01T00:00:00Z</Created>\n"
      "<Network code=\"XX\">\n<Station code=\"TEST\">\n";
  for (const xml_channel& c : channels) text += channel_element(c);
  return text + "</Station>\n</Network>\n</FDSNStationXML>\n";
}

std::string units(const std::string& in, const std::string& out = "COUNTS") {
  return "<InputUnits><Name>" + in + "</Name></InputUnits><OutputUnits><Name>" + out + "</Name></OutputUnits>";
}

std::string stage(int number, const std::string& content) {
  return "<Stage number=\"" + std::to_string(number) + "\">" + content + "</Stage>\n";
}

std::string stage_gain(double value, double frequency = 0.0) {
  return "<StageGain><Value>" + resptext::number(value) + "</Value><Frequency>" + resptext::number(frequency) +
         "</Frequency></StageGain>";
}

std::string decimation(double rate, double correction = 0.0) {
  return "<Decimation><InputSampleRate>" + resptext::number(rate) +
         "</InputSampleRate><Factor>1</Factor><Offset>0</Offset><Delay>0</Delay><Correction>" +
         resptext::number(correction) + "</Correction></Decimation>";
}

// An empty list gives no element at all, which is how coefficients() writes a stage without
// numerators or denominators, one that carries a gain alone.
std::string values(const char* element, const std::vector<double>& v) {
  std::string text;
  for (double x : v) text += std::string("<") + element + ">" + resptext::number(x) + "</" + element + ">";
  return text;
}

std::string complex_values(const char* element, const resptext::complex_list& v) {
  std::string text;
  for (std::size_t i = 0; i < v.size(); ++i)
    text += std::string("<") + element + " number=\"" + std::to_string(i) + "\"><Real>" +
            resptext::number(v[i].first) + "</Real><Imaginary>" + resptext::number(v[i].second) +
            "</Imaginary></" + element + ">";
  return text;
}

// The type is the StationXML wording of the transfer function and decides how the same numbers are
// read: as radians per second, as hertz or as points of the z-plane. The normalization frequency
// is fixed at 1, and a0 is written as passed, not worked out from the poles and zeros.
std::string poles_zeros(const std::string& in, const char* type, double a0, const resptext::complex_list& zeros,
                        const resptext::complex_list& poles) {
  return "<PolesZeros>" + units(in, "V") + "<PzTransferFunctionType>" + type +
         "</PzTransferFunctionType><NormalizationFactor>" + resptext::number(a0) +
         "</NormalizationFactor><NormalizationFrequency>1</NormalizationFrequency>" +
         complex_values("Zero", zeros) + complex_values("Pole", poles) + "</PolesZeros>";
}

std::string coefficients(const std::string& in, const std::vector<double>& numerators,
                         const std::vector<double>& denominators = {}) {
  return "<Coefficients>" + units(in) + "<CfTransferFunctionType>DIGITAL</CfTransferFunctionType>" +
         values("Numerator", numerators) + values("Denominator", denominators) + "</Coefficients>";
}

// The list holds the coefficients as written, not always the whole filter. With ODD the last one
// is the centre, so 1 2 3 stands for 1 2 3 2 1; with EVEN the whole half is mirrored, so 0.5 1 2
// stands for 0.5 1 2 2 1 0.5; with NONE the list is the filter.
std::string fir(const char* symmetry, const std::vector<double>& listed) {
  return "<FIR>" + units("COUNTS") + "<Symmetry>" + symmetry + "</Symmetry>" +
         values("NumeratorCoefficient", listed) + "</FIR>";
}

std::string list(const std::string& in, const std::vector<resptext::list_entry>& entries) {
  std::string text = "<ResponseList>" + units(in, "V");
  for (const auto& e : entries)
    text += "<ResponseListElement><Frequency>" + resptext::number(e.frequency) + "</Frequency><Amplitude>" +
            resptext::number(e.amplitude) + "</Amplitude><Phase>" + resptext::number(e.phase) +
            "</Phase></ResponseListElement>";
  return text + "</ResponseList>";
}

// Each kind of stage, written in both forms: the same response and the
// same input units.
TEST(EvalrespStationXml, EachKindOfStageAsInRespFiles) {
  using namespace resptext;
  const double pi = std::numbers::pi;
  const complex_list zeros = {{0, 0}, {-1.5, 0}}, poles = {{-2 * pi, 0}, {-0.5, 3.0}, {-0.5, -3.0}};
  // Both texts of a case must carry the same numbers, since the RESP form is the reference. For
  // poles and zeros, radians pair with type A, hertz with B and the z-transform with D; for FIR
  // stages, NONE, ODD and EVEN pair with A, B and C.
  struct {
    const char* what;
    std::string xml_stages;
    std::string resp_stages;
  } cases[] = {
      {"LAPLACE (RADIANS/SECOND), lower-case units",
       stage(1, poles_zeros("m/s", "LAPLACE (RADIANS/SECOND)", 2.5, zeros, poles) + stage_gain(100.0, 1.0)),
       resptext::poles_zeros(1, 'A', "M/S", 2.5, zeros, poles) + gain(1, 100.0, 1.0)},
      {"LAPLACE (HERTZ), nanometres",
       stage(1, poles_zeros("nm/s", "LAPLACE (HERTZ)", 0.5, zeros, poles) + stage_gain(3.0)),
       resptext::poles_zeros(1, 'B', "NM/S", 0.5, zeros, poles) + gain(1, 3.0)},
      {"DIGITAL (Z-TRANSFORM)",
       stage(1, poles_zeros("M/S**2", "DIGITAL (Z-TRANSFORM)", 1.0, {{0, 0}}, {{0.5, 0.1}}) + decimation(4.0) +
                    stage_gain(2.0)),
       resptext::poles_zeros(1, 'D', "M/S**2", 1.0, {{0, 0}}, {{0.5, 0.1}}) + sampling(1, 4.0) + gain(1, 2.0)},
      {"a digitiser and an asymmetric FIR as coefficients, with a correction",
       stage(1, coefficients("M", {}) + stage_gain(1000.0)) +
           stage(2, coefficients("COUNTS", {3, 1, -0.5}) + decimation(8.0, 0.2) + stage_gain(1.0)),
       resptext::coefficients(1, "M", {}) + gain(1, 1000.0) + resptext::coefficients(2, "COUNTS", {3, 1, -0.5}) +
           sampling(2, 8.0, 0.2) + gain(2, 1.0)},
      {"a ratio of polynomials",
       stage(1, coefficients("M/S", {1, 0.2}, {1, -0.5}) + decimation(4.0)),
       resptext::coefficients(1, "M/S", {1, 0.2}, {1, -0.5}) + sampling(1, 4.0)},
      {"FIR NONE, ODD and EVEN",
       stage(1, coefficients("M/S", {}) + stage_gain(5.0)) + stage(2, fir("NONE", {1, 2, 4}) + decimation(20.0, 0.1)) +
           stage(3, fir("ODD", {1, 2, 3}) + decimation(10.0)) + stage(4, fir("EVEN", {0.5, 1, 2}) + decimation(5.0)),
       resptext::coefficients(1, "M/S", {}) + gain(1, 5.0) + resptext::fir(2, 'A', {1, 2, 4}) +
           sampling(2, 20.0, 0.1) + resptext::fir(3, 'B', {1, 2, 3}) + sampling(3, 10.0) +
           resptext::fir(4, 'C', {0.5, 1, 2}) + sampling(4, 5.0)},
      {"a response list",
       stage(1, list("M/S", {{0.2, 1.0, 10.0}, {1.0, 3.0, 80.0}, {5.0, 2.0, -170.0}}) + stage_gain(7.0)),
       list_stage(1, "M/S", {{0.2, 1.0, 10.0}, {1.0, 3.0, 80.0}, {5.0, 2.0, -170.0}}) + gain(1, 7.0)},
  };
  // 0.2 and 1.0 Hz are entries of the response list, while 0.37, 1.7 and 4.9 Hz fall between
  // entries, so values between them are compared too. All lie within the list's 0.2 to 5 Hz, which
  // keeps its limits out of this test.
  const std::vector<double> f = {0.2, 0.37, 1.0, 1.7, 4.9};
  for (const auto& c : cases) {
    const channel_epoch from_xml = parse_stationxml(document({{.stages = c.xml_stages}})).at(0);
    const channel_epoch from_resp = parse_resp(header() + c.resp_stages + sensitivity(1.0)).at(0);
    const std::vector<cplx> expected = evaluate_response(from_resp, f);
    const std::vector<cplx> got = evaluate_response(from_xml, f);
    // The limit is relative to the size of the complex value, so an error in phase counts as well
    // as one in amplitude. Where 100 is expected, a difference of 1e-10 is let through.
    for (std::size_t k = 0; k < f.size(); ++k)
      EXPECT_LE(std::abs(got[k] - expected[k]), 1e-12 * std::abs(expected[k])) << c.what << " at " << f[k];
    int xml_stage = 0, resp_stage = 0;
    // The units are compared after parsing, not as text, because the first case writes m/s in the
    // XML and M/S in the RESP file. The stage numbers returned beside them are not compared.
    const auto xml_units = parse_input_units(first_stage_input_units(from_xml, xml_stage));
    const auto resp_units = parse_input_units(first_stage_input_units(from_resp, resp_stage));
    ASSERT_TRUE(xml_units && resp_units) << c.what;
    EXPECT_EQ(xml_units->motion, resp_units->motion) << c.what;
    EXPECT_EQ(xml_units->per_metre, resp_units->per_metre) << c.what;
  }
}

TEST(EvalrespStationXml, ChannelEpochsAndNames) {
  const std::vector<channel_epoch> epochs =
      parse_stationxml(document({{.start = "2004-02-29T12:30:15.5Z", .end = "2010-12-31T00:00:00", .location = ""},
                                 {.start = "2010-12-31", .location = "10"}}));
  ASSERT_EQ(epochs.size(), 2u);
  EXPECT_EQ(epochs[0].network, "XX");
  EXPECT_EQ(epochs[0].station, "TEST");
  EXPECT_EQ(epochs[0].channel, "BHZ");
  EXPECT_EQ(epochs[0].location, "");
  // Dates become year, day of the year and seconds of the day: 29 February is day 31 + 29 = 60,
  // and 12:30:15.5 is 43200 + 1800 + 15.5 = 45015.5 s. In 2010, not a leap year, 31 December is
  // day 365.
  EXPECT_EQ(epochs[0].start, (epoch_time{2004, 60, 12 * 3600.0 + 30 * 60.0 + 15.5}));
  EXPECT_EQ(epochs[0].end, (epoch_time{2010, 365, 0.0}));
  EXPECT_EQ(epochs[1].location, "10");
  EXPECT_FALSE(epochs[1].end.has_value());
  // Neither channel has a Stage element, yet an entry 0 with gain 1 is expected; the one figure of
  // that kind in the document is the InstrumentSensitivity value of 1.
  EXPECT_EQ(epochs[1].stages.at(0).gain, 1.0);
}

TEST(EvalrespStationXml, RecognisedByContent) {
  for (const char* xml : {"<?xml version=\"1.0\"?><FDSNStationXML/>", "\xEF\xBB\xBF  <?xml version=\"1.0\"?>",
                          "\n<FDSNStationXML xmlns=\"http://www.fdsn.org/xml/station/1\">",
                          "<!-- from a data centre --><fsx:FDSNStationXML>"})
    EXPECT_TRUE(looks_like_stationxml(xml)) << xml;
  // The last string does hold the start of an XML declaration, but after other text, so finding it
  // somewhere in the content is not enough.
  for (const char* other : {"", "#\t\t<< IRIS SEED Reader >>\nB050F03     Station:     COLA\n", "<html>",
                            "B050F03 <?xml"})
    EXPECT_FALSE(looks_like_stationxml(other)) << other;
}

// tests/evalresp/data/IU.COLA.00.BHZ.xml was written by hand from the values
// of examples/data/RESP.IU.COLA.00.BHZ (no StationXML of the channel is
// bundled): the document, found by its content under a name that does not
// say XML, and chosen with -x, gives the RESP file's spectrum at instcor's
// 513 bin frequencies.
TEST(EvalrespStationXml, RealChannelGivesTheRespFilesSpectrum) {
  temp_dir dir;
  write_file(dir.file("RESP.IU.COLA.00.BHZ"),
             read_file(testsupport::source_dir() + "/examples/data/RESP.IU.COLA.00.BHZ"));
  write_file(dir.file("COLA.response"), read_file(testsupport::source_dir() + "/tests/evalresp/data/IU.COLA.00.BHZ.xml"));
  const std::string request = "COLA BHZ 2013 144 0 10.0 513 -u vel -s lin -r cs ";
  testsupport::run_result r = evalresp_in(dir, request + "-f RESP.IU.COLA.00.BHZ");
  ASSERT_EQ(r.status, 0) << r.err;
  // Read now, because the XML runs below write a spectrum of the same name in the same directory
  // and replace this one.
  const std::vector<std::vector<double>> from_resp = rows_of(dir.file("SPECTRA.IU.COLA.00.BHZ"));
  ASSERT_EQ(from_resp.size(), 513u);
  for (const char* options : {"-f COLA.response", "-x -f COLA.response"}) {
    r = evalresp_in(dir, request + options);
    ASSERT_EQ(r.status, 0) << options << ": " << r.err;
    EXPECT_EQ(r.err, "") << options;
    const std::vector<std::vector<double>> from_xml = rows_of(dir.file("SPECTRA.IU.COLA.00.BHZ"));
    ASSERT_EQ(from_xml.size(), 513u);
    for (std::size_t k = 0; k < 513; ++k) {
      // Each part is compared against the magnitude at that frequency, not against itself: where
      // one part is close to zero next to the other, a limit relative to itself would refuse mere
      // rounding.
      const double size = std::hypot(from_resp[k][1], from_resp[k][2]);
      EXPECT_EQ(from_xml[k][0], from_resp[k][0]) << k;
      EXPECT_LE(std::abs(from_xml[k][1] - from_resp[k][1]), 1e-6 * size) << k;
      EXPECT_LE(std::abs(from_xml[k][2] - from_resp[k][2]), 1e-6 * size) << k;
    }
  }
}

// Two epochs of one channel with gains 2 and 3, neither with an
// InstrumentSensitivity (evaluated from the stages, without a word): the day
// asked for chooses.
TEST(EvalrespStationXml, TwoEpochsChooseByDate) {
  temp_dir dir;
  const std::string gain_stage = stage(1, coefficients("M/S", {}) + stage_gain(2.0));
  // This end and the start of the second epoch are the same instant, 24 May 2013, which is day 31
  // + 28 + 31 + 30 + 24 = 144. The cases below ask for day 143, still in the first epoch, and day
  // 144, which must give the second.
  xml_channel first{.stages = gain_stage, .start = "2010-01-01T00:00:00Z", .end = "2013-05-24T00:00:00Z", .location = ""};
  first.sensitivity = "";
  xml_channel second{.stages = stage(1, coefficients("M/S", {}) + stage_gain(3.0)), .start = "2013-05-24T00:00:00Z",
                     .location = ""};
  second.sensitivity = "";
  write_file(dir.file("TEST.xml"), document({first, second}));
  struct {
    const char* day;
    double gain;
  } cases[] = {{"2010 1", 2.0}, {"2013 143", 2.0}, {"2013 144", 3.0}, {"2030 1", 3.0}};
  for (const auto& c : cases) {
    testsupport::run_result r = evalresp_in(dir, std::string("TEST BHZ ") + c.day + " 1 1 1 -f TEST.xml");
    ASSERT_EQ(r.status, 0) << c.day << ": " << r.err;
    EXPECT_EQ(r.err, "");
    // The stage is a bare gain on velocity, so the one row expected is 1 Hz, the gain as real part
    // and 0 as imaginary part. The empty location leaves two dots together in the file name.
    EXPECT_EQ(rows_of(dir.file("SPECTRA.XX.TEST..BHZ")), (std::vector<std::vector<double>>{{1, c.gain, 0}}))
        << c.day;
  }
  // This is the day before the first epoch begins. A known channel outside its epochs and a
  // channel the file does not have, as BHN below, are told apart by their messages.
  testsupport::run_result r = evalresp_in(dir, "TEST BHZ 2009 365 1 1 1 -f TEST.xml");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "evalresp: TEST.xml: no epoch of TEST BHZ contains 2009,365\n");
  r = evalresp_in(dir, "TEST BHN 2013 144 1 1 1 -f TEST.xml");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "evalresp: TEST.xml: no channel TEST BHN in the file\n");
}

TEST(EvalrespStationXml, BrokenDocumentsNameTheLine) {
  const std::string good = document({{.stages = stage(1, coefficients("M/S", {}) + stage_gain(1.0))}});
  std::string no_imaginary = document({{.stages = stage(1, poles_zeros("M/S", "LAPLACE (HERTZ)", 1, {}, {{-1, 0}}))}});
  // The whole Imaginary element goes, closing tag included, so the document stays well-formed and
  // the refusal is about the missing element. There are no zeros, so the first Imaginary found is
  // the pole's.
  no_imaginary.erase(no_imaginary.find("<Imaginary>"), no_imaginary.find("</Pole>") - no_imaginary.find("<Imaginary>"));
  std::string bad_type = good;
  // The angle brackets tie the match to the element's whole text, and 9 is its length with them.
  // ANALOG alone begins two of the permitted values but is not one of them.
  bad_type.replace(bad_type.find(">DIGITAL<"), 9, ">ANALOG<");
  const std::string resp = read_file(testsupport::source_dir() + "/examples/data/RESP.IU.COLA.00.BHZ");
  struct {
    std::string content;
    std::string options;
    std::string says;
  } cases[] = {
      {good.substr(0, good.size() / 2), "", "TEST.xml: line 8: not well-formed XML: "},
      {good.substr(0, good.size() / 2), "-x",
       "TEST.xml: line 8: not well-formed XML: Error parsing start element tag (the document ends before "
       "</FDSNStationXML>)\n"},
      {no_imaginary, "", "TEST.xml: line 9: <Pole>: <Imaginary> is missing"},
      {bad_type, "", "TEST.xml: line 9: <CfTransferFunctionType>: \"ANALOG\" is not one of ANALOG (RADIANS/SECOND), ANALOG (HERTZ), DIGITAL"},
      {document({{.stages = stage(1, coefficients("M/S", {})) + stage(3, coefficients("M/S", {}))}}), "",
       "TEST.xml: line 10: <Stage>: stage 3 follows stage 1: stage 2 is missing"},
      {document({{.stages = stage(1, "<Polynomial/>")}}), "", "TEST.xml: stage 1: polynomial responses (B062) are not supported"},
      {document({{.stages = stage(1, list("M/S", {{2, 1, 0}, {1, 1, 0}}))}}), "",
       "TEST.xml: line 9: <ResponseListElement>: the frequencies must increase"},
      {document({{.start = "2000-02-30T00:00:00"}}), "", "TEST.xml: line 6: <Channel>: startDate \"2000-02-30T00:00:00\" is not a UTC date"},
      {"<?xml version=\"1.0\"?>\n<StationXML/>\n", "", "TEST.xml: line 2: the root element is <StationXML>, not <FDSNStationXML>"},
      {resp, "-x", "TEST.xml: line 1: not well-formed XML: Could not determine tag type\n"},
  };
  for (const auto& c : cases) {
    // A new directory for each case, so that a spectrum from an earlier case cannot be taken for
    // one of this case.
    temp_dir dir;
    write_file(dir.file("TEST.xml"), c.content);
    testsupport::run_result r = evalresp_in(dir, "TEST BHZ 2013 144 0 10 11 -f TEST.xml " + c.options);
    EXPECT_EQ(r.status, 1) << c.says << "\n" << r.err;
    EXPECT_NE(r.err.find("evalresp: " + c.says), std::string::npos) << r.err;
    EXPECT_FALSE(testsupport::file_exists(dir.file("SPECTRA.XX.TEST.00.BHZ"))) << c.says;
  }
}

}  // namespace
