// The evaluator as a library: response lists in both row forms, finding a
// trace's response by id and moment in files and directories, the values at
// a transform's bins against the spectrum text of the program, the
// channel's place, and the failures a caller reports.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>

#include "freeform/grammar.h"
#include "standins/evalresp/bin_evaluation.h"
#include "standins/evalresp/output_writer.h"
#include "standins/evalresp/responses.h"
#include "standins/evalresp/stage_evaluation.h"
#include "tests/evalresp/evalresp_run.h"
#include "tests/evalresp/resp_text.h"
#include "tests/support/test_support.h"

namespace {

using namespace standins::evalresp;
using evalresp_test::evalresp_in;
using testsupport::read_file;
using testsupport::temp_dir;
using testsupport::write_file;

// Runs the action and hands back the message of the response_error it throws, so a test can
// compare the whole text with EXPECT_EQ. An exception of another type passes through and fails the
// test, and an action that succeeds gives a text no real message would match.
std::string error_of(auto&& action) {
  try {
    action();
  } catch (const response_error& e) {
    return e.what();
  }
  return "(no error)";
}

// A channel described by a response list, with or without row indexes.
std::string list_channel(bool with_index) {
  using resptext::list_entry;
  // The stated sensitivity, 100 at 1 Hz, equals the listed amplitude there times the gain of 1.
  // Whether the overall gain comes from the product of the stages or from the sensitivity, the
  // factor is 1 and the listed amplitudes come out unchanged.
  return resptext::header() +
         resptext::list_stage(1, "M/S", {{0.1, 10.0, -10.0}, {1.0, 100.0, -90.0}, {10.0, 50.0, -170.0}},
                              with_index) +
         resptext::gain(1, 1.0) + resptext::sensitivity(100.0, 1.0);
}

TEST(ResponseListRows, FiveAndSixNumbersGiveTheSameListExactAtItsFrequencies) {
  for (bool with_index : {false, true}) {
    const std::vector<channel_epoch> epochs = parse_resp(list_channel(with_index));
    // The first three frequencies are listed ones, where the curve must return the entries
    // themselves; the last two fall between entries, where only bounds can be stated.
    const std::vector<double> f = {0.1, 1.0, 10.0, 0.3, 3.0};
    const std::vector<std::complex<double>> h = evaluate_response(epochs.at(0), f);
    const double degree = std::numbers::pi / 180.0;
    EXPECT_NEAR(std::abs(h[0]), 10.0, 1e-9) << with_index;
    EXPECT_NEAR(std::arg(h[1]), -90.0 * degree, 1e-12) << with_index;
    EXPECT_NEAR(std::abs(h[2]), 50.0, 1e-9) << with_index;
    // Between listed frequencies: within the neighbours' amplitudes.
    EXPECT_GT(std::abs(h[3]), 10.0);
    EXPECT_LT(std::abs(h[3]), 100.0);
    EXPECT_GT(std::abs(h[4]), 50.0);
    EXPECT_LT(std::abs(h[4]), 100.0);
  }
  // Compared without tolerance: the leading index of a six-number row must be dropped without
  // disturbing the numbers after it.
  EXPECT_EQ(evaluate_response(parse_resp(list_channel(false)).at(0), {0.5}),
            evaluate_response(parse_resp(list_channel(true)).at(0), {0.5}));
}

TEST(ResponseListRows, ARowOfFourIsRefusedNamingItsLine) {
  std::string text = list_channel(false);
  const std::size_t row = text.find("B055F07-11");
  // The cut is measured back from the newline that ends the labelled row, so the row keeps its
  // line break and the rows below stay whole.
  text.replace(text.find('\n', row) - 15, 15, "");  // the last number and its blank gone
  try {
    parse_resp(text);
    ADD_FAILURE() << "accepted";
  } catch (const resp_error& e) {
    EXPECT_NE(std::string(e.what()).find("a row of 5 numbers expected, 4 found"), std::string::npos) << e.what();
  }
}

// Station TEST of network XX: location 10 first, then 00 in two epochs that
// meet at noon of 2013,144; gains 3, 1 and 2.
std::string two_locations_two_epochs() {
  using resptext::channel;
  // Location 10 stands first in the text so that a selection which just took the first block would
  // yield 3 where 1 or 2 is expected.
  return resptext::gain_only("M/S", 3.0, channel{.start = "2000,001", .location = "10"}) +
         resptext::gain_only("M/S", 1.0, channel{.start = "2000,001", .end = "2013,144,12:00:00"}) +
         resptext::gain_only("M/S", 2.0, channel{.start = "2013,144,12:00:00"});
}

// The three gains tell the epochs apart: a response of gains alone is the same at any frequency,
// so one number of the output shows which block was chosen. The two times one second apart pin the
// shared boundary, with noon belonging to the epoch that starts then and not to the one that ends.
TEST(EvalrespSelection, NetworkLocationAndTimeOfDayChooseTheEpoch) {
  temp_dir dir;
  write_file(dir.file("RESP.x"), two_locations_two_epochs());
  struct {
    const char* options;
    double gain;
  } cases[] = {
      {"-n XX -l 00 -t 11:59:59", 1.0},
      {"-n XX -l 00 -t 12:00:00", 2.0},
      {"-n XX -l 10 -t 11:59:59", 3.0},
      {"-l 00", 1.0},  // 00:00:00 of the day without -t
  };
  for (const auto& c : cases) {
    const testsupport::run_result r =
        evalresp_in(dir, std::string("TEST BHZ 2013 144 0 1 2 -f RESP.x ") + c.options);
    ASSERT_EQ(r.status, 0) << c.options << ": " << r.err;
    // The location is part of the output file's name, and of the expected gains only 3 belongs to
    // location 10.
    const std::string spectrum = std::string("SPECTRA.XX.TEST.") + (c.gain == 3.0 ? "10" : "00") + ".BHZ";
    // Row 1 is the second of the two frequencies and column 1 the value after the frequency, which
    // is the gain itself as the response is real.
    EXPECT_EQ(evalresp_test::rows_of(dir.file(spectrum)).at(1).at(1), c.gain) << c.options;
  }
  // Location 20 does not occur in the file. The run then ends with status 1, unlike the 2 of a
  // malformed option, and the message repeats the id and moment that were asked for.
  const testsupport::run_result r = evalresp_in(dir, "TEST BHZ 2013 144 0 1 2 -f RESP.x -n XX -l 20 -t 06:30:00");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "evalresp: no response for XX.TEST.20.BHZ at 2013,144,06:30:00 in RESP.x\n");
}

TEST(EvalrespSelection, TimeOfDayMustBeOne) {
  temp_dir dir;
  write_file(dir.file("RESP.x"), two_locations_two_epochs());
  // An hour out of range, a further field after a valid time, and a word. The response file is
  // good, so the option alone can cause the failure.
  for (const char* t : {"25:00:00", "12:00:00,1", "noon"}) {
    const testsupport::run_result r =
        evalresp_in(dir, std::string("TEST BHZ 2013 144 0 1 2 -f RESP.x -t ") + t);
    EXPECT_EQ(r.status, 2) << t;
    EXPECT_NE(r.err.find("-t takes a time of day HH:MM:SS"), std::string::npos) << r.err;
  }
}

// A whole network written as a station web service does: two stations,
// the first with two epochs of its BHZ, placed and oriented.
std::string network_document() {
  // A null end leaves out the endDate attribute, which makes the epoch open-ended.
  auto channel = [](const char* start, const char* end, double gain, const char* dip) {
    // The comment splits the latitude's digits: the text on both sides has to be joined before it
    // is read, giving -5.943130E+01, that is -59.4313. The gain is written both as the stage gain
    // and as the sensitivity, so the two agree.
    return std::string("<Channel code=\"BHZ\" locationCode=\"00\" startDate=\"") + start + "\"" +
           (end ? std::string(" endDate=\"") + end + "\"" : "") +
           "><Latitude>-5.9<!-- a comment -->43130E+01</Latitude><Longitude>-147.851</Longitude>"
           "<Elevation>200.0</Elevation><Depth>1.5</Depth><Azimuth>0</Azimuth><Dip>" +
           dip + "</Dip><SampleRate>20</SampleRate><Response><InstrumentSensitivity><Value>" +
           std::to_string(gain) +
           "</Value><Frequency>1</Frequency><InputUnits><Name>M/S</Name></InputUnits><OutputUnits>"
           "<Name>COUNTS</Name></OutputUnits></InstrumentSensitivity><Stage number=\"1\"><Coefficients>"
           "<InputUnits><Name>M/S</Name></InputUnits><OutputUnits><Name>COUNTS</Name></OutputUnits>"
           "<CfTransferFunctionType>DIGITAL</CfTransferFunctionType></Coefficients><StageGain><Value>" +
           std::to_string(gain) + "</Value><Frequency>1</Frequency></StageGain></Stage></Response></Channel>";
  };
  // The two COLA epochs share the instant 2013-05-24T12:00:00 as end and start. The ANMO start
  // date carries a trailing Z and the others do not, so both spellings get read.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<FDSNStationXML xmlns=\"http://www.fdsn.org/xml/station/1\" schemaVersion=\"1.1\">"
         "<Source>test</Source><Created>2020-01-01T00:00:00</Created>"
         "<Network code=\"IU\"><Station code=\"COLA\">" +
         channel("2000-01-01T00:00:00", "2013-05-24T12:00:00", 1.0, "-90") +
         channel("2013-05-24T12:00:00", nullptr, 2.0, "-90") +
         "</Station><Station code=\"ANMO\">" + channel("2000-01-01T00:00:00Z", nullptr, 5.0, "0") +
         "</Station></Network></FDSNStationXML>\n";
}

const channel_id cola{"IU", "COLA", "00", "BHZ"};
// 43199 seconds into the day is 11:59:59, one second short of the instant where the COLA epochs
// meet; the tests reach either side of it with later_by.
const epoch_time before_noon{2013, 144, 43199.0};  // 2013-05-24

TEST(ResponseIndex, AWholeNetworkDocumentGivesEachTraceItsEpoch) {
  temp_dir dir;
  write_file(dir.file("network.xml"), network_document());
  const response_index index(dir.file("network.xml"));
  EXPECT_EQ(*index.find(cola, before_noon).epoch.stages.at(1).gain, 1.0);
  // One second later is exactly noon, which already belongs to the second epoch.
  EXPECT_EQ(*index.find(cola, later_by(before_noon, 1.0)).epoch.stages.at(1).gain, 2.0);
  EXPECT_EQ(*index.find({"IU", "ANMO", "00", "BHZ"}, before_noon).epoch.stages.at(1).gain, 5.0);
  // The station exists but has no location 10, so a match on part of the id is not enough.
  EXPECT_EQ(error_of([&] { index.find({"IU", "COLA", "10", "BHZ"}, before_noon); }),
            "no response for IU.COLA.10.BHZ at 2013,144,11:59:59 in " + dir.file("network.xml"));
}

TEST(ResponseIndex, AnEpochEndingInsideTheTraceIsAWarning) {
  temp_dir dir;
  write_file(dir.file("network.xml"), network_document());
  const response_index index(dir.file("network.xml"));
  // The span runs from 11:59:58.5 to 12:00:29. The epoch is the one in force at the start, and its
  // end at noon inside the span is reported as a warning while the response is still returned.
  const found_response crossing = index.find(cola, later_by(before_noon, -0.5), later_by(before_noon, 30.0));
  EXPECT_EQ(crossing.warnings, std::vector<std::string>{"response epoch ends at 2013,144,12:00:00, inside the trace"});
  // From 11:58:59 to 11:59:59 the span stays within the first epoch, so nothing is reported.
  EXPECT_TRUE(index.find(cola, later_by(before_noon, -60.0), before_noon).warnings.empty());
}

TEST(ResponseIndex, ChannelPlaceGivesTheHeaderFields) {
  temp_dir dir;
  write_file(dir.file("network.xml"), network_document());
  const response_index index(dir.file("network.xml"));
  const station_fields cola_fields = station_fields_of(index.find(cola, before_noon).epoch);
  EXPECT_DOUBLE_EQ(*cola_fields.stla, -59.4313);  // the comment inside the number skipped
  EXPECT_DOUBLE_EQ(*cola_fields.stlo, -147.851);
  EXPECT_EQ(*cola_fields.stel, 200.0);
  EXPECT_EQ(*cola_fields.stdp, 1.5);
  EXPECT_EQ(*cola_fields.cmpaz, 0.0);
  EXPECT_EQ(*cola_fields.cmpinc, 0.0);  // Dip -90: pointing up
  // Dip 0 is horizontal and gives 90, as -90 gave 0: the inclination is the dip plus 90 degrees,
  // counted from straight up.
  EXPECT_EQ(*station_fields_of(index.find({"IU", "ANMO", "00", "BHZ"}, before_noon).epoch).cmpinc, 90.0);
  const response_index resp(testsupport::source_dir() + "/examples/data/RESP.IU.COLA.00.BHZ");
  // A RESP file states no coordinates, so the field stays empty instead of becoming 0, which would
  // be a valid latitude.
  EXPECT_FALSE(station_fields_of(resp.find(cola, before_noon).epoch).stla);
}

TEST(ResponseIndex, ADirectoryOfMixedFilesAndItsDuplicates) {
  temp_dir dir;
  write_file(dir.file("network.xml"), network_document());
  write_file(dir.file("RESP.XX.TEST.00.BHZ.2013"), two_locations_two_epochs());
  // A file that holds no response must not make the whole directory fail.
  write_file(dir.file("notes.txt"), "not a response\n");
  const response_index index(dir.path());
  EXPECT_EQ(index.find(cola, before_noon).file, dir.file("network.xml"));
  // The file's name says location 00, yet it also holds an epoch for location 10, and that one is
  // found: the contents decide, not the name.
  const found_response test = index.find({"XX", "TEST", "10", "BHZ"}, before_noon);
  EXPECT_EQ(test.file, dir.file("RESP.XX.TEST.00.BHZ.2013"));
  EXPECT_EQ(*test.epoch.stages.at(1).gain, 3.0);

  write_file(dir.file("RESP.IU.COLA.00.BHZ"), read_file(testsupport::source_dir() + "/examples/data/RESP.IU.COLA.00.BHZ"));
  // Built outside error_of on purpose: a duplicate must not fail the index itself, but the lookup
  // that meets it, so other channels in the directory remain usable.
  const response_index twice(dir.path());
  EXPECT_EQ(error_of([&] { twice.find(cola, before_noon); }),
            dir.path() + ": two responses for IU.COLA.00.BHZ at 2013,144,11:59:59: " +
                dir.file("RESP.IU.COLA.00.BHZ") + " and " + dir.file("network.xml"));
}

TEST(ResponseIndex, FailuresNameTheUsersFileAndTheLine) {
  temp_dir dir;
  std::string bad = two_locations_two_epochs();
  // The searched label is 10 characters long with its blanks, so the replaced character is the
  // first digit of the first gain: 3.000000000E+00 becomes x.000000000E+00.
  bad.replace(bad.find("Gain:     ") + 10, 1, "x");
  std::filesystem::create_directory(dir.file("r"));
  write_file(dir.file("r/RESP.cola"), bad);
  const std::string path = dir.file("r/RESP.cola");
  // The braces matter: response_index(path); as a statement would declare a variable named path
  // instead of building an index from it.
  EXPECT_EQ(error_of([&] { response_index{path}; }),
            path + ": line 15: B058F04 (gain): \"x.000000000E+00\" is not a number");
  // Opening a FIFO for reading waits for a writer, and there is none here, so a plain open would
  // hang the test. The kind of file has to be found out without that wait.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  EXPECT_EQ(error_of([&] { response_index{dir.file("fifo")}; }), dir.file("fifo") + ": not a regular file");
  write_file(dir.file("big"), std::string(2000, '#'));
  // The limit is passed in, so a file of 2000 bytes is enough to exceed it.
  EXPECT_EQ(error_of([&] { response_index(dir.file("big"), read_limits{1000}); }),
            dir.file("big") + ": the file has 2000 bytes, more than the 1000 a response file may have");
}

// The spectrum text the program writes, as a reader of it gets it in
// single precision.
struct text_spectrum {
  // Kept as text, so the frequencies can be compared with format_number's output character by
  // character.
  std::vector<std::string> frequencies;
  std::vector<std::complex<float>> values;
};

text_spectrum read_spectrum(const std::string& path) {
  text_spectrum s;
  const std::string text = read_file(path);
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = text.find('\n', pos);
    const std::string_view line(text.data() + pos, end - pos);
    // Frequency, real part and imaginary part are parsed straight to float. Going through double
    // first could round twice and give another last bit.
    float parts[3];
    EXPECT_TRUE(freeform::parse_reals(line, parts, 3)) << line;
    s.frequencies.emplace_back(line.substr(0, line.find(' ')));
    s.values.emplace_back(parts[1], parts[2]);
    pos = end + 1;
  }
  return s;
}

// evaluate_at_bins_into gives what evaluate_at_bins does, bit for bit, with
// the same warnings, or fails with the same error, which it returns, in
// one thread as in several.
std::string expect_written_in_place_alike(const found_response& found, long nhalf, double fmax, ground_motion motion,
                                          std::size_t threads) {
  std::string whole_error, into_error;
  bins_response whole;
  try {
    whole = evaluate_at_bins(found, nhalf, fmax, motion);
  } catch (const response_error& e) {
    whole_error = e.what();
  }
  // The caller owns the buffer and sizes it: one value for each of the nhalf bins.
  std::vector<std::complex<float>> into(static_cast<std::size_t>(nhalf));
  std::vector<std::string> warnings;
  try {
    warnings = evaluate_at_bins_into(found, nhalf, fmax, motion, into.data(), threads);
  } catch (const response_error& e) {
    into_error = e.what();
  }
  EXPECT_EQ(into_error, whole_error);
  // After a failure the contents of the buffer are not compared; just the messages have to agree.
  if (!whole_error.empty()) return whole_error;
  EXPECT_EQ(warnings, whole.warnings);
  EXPECT_EQ(whole.values.size(), into.size());
  std::size_t differing = 0;
  // The real and imaginary floats are compared together as 64 bits, which tells -0 from 0 and lets
  // equal NaN patterns match, unlike ==. At most three bins are reported, so a general mismatch
  // does not flood the log.
  for (std::size_t k = 0; k < into.size() && k < whole.values.size(); ++k)
    if (std::bit_cast<std::uint64_t>(into[k]) != std::bit_cast<std::uint64_t>(whole.values[k]) && differing++ < 3)
      ADD_FAILURE() << "bin " << k;
  return "";
}

TEST(BinsEvaluation, WrittenInPlaceAsTheWholeGivesThemWarningsAndErrorsAlike) {
  using resptext::list_entry;
  temp_dir dir;
  const resptext::channel test;
  // A list that covers the middle of the grid only, and one that rises
  // beyond single precision towards its end.
  write_file(dir.file("partial"), resptext::header(test) +
                                      resptext::list_stage(1, "M/S", {{0.5, 2.0, 10.0}, {2.0, 4.0, 20.0}}) +
                                      resptext::gain(1, 1.0) + resptext::sensitivity(3.0));
  // The amplitude climbs from 1 at 0.001 Hz to 1e300 at 10 Hz, far past the largest float of about
  // 3.4e38. The sensitivity is stated at 0.001 Hz, where the list gives 1, so it leaves the values
  // unscaled.
  write_file(dir.file("rising"), resptext::header(test) +
                                     resptext::list_stage(1, "M/S", {{0.001, 1.0, 0.0}, {10.0, 1e300, 0.0}}) +
                                     resptext::gain(1, 1.0) + resptext::sensitivity(1.0, 0.001));
  const channel_id id{"XX", "TEST", "00", "BHZ"};
  // One bin alone, a small grid, and 131073 bins, enough work to be shared between threads.
  for (long nhalf : {1L, 33L, (1L << 17) + 1}) {
    for (ground_motion motion : {ground_motion::velocity, ground_motion::displacement}) {
      // SIZE_MAX sets no practical limit, so the function itself has to settle how many threads it
      // starts.
      for (std::size_t threads : {std::size_t{1}, SIZE_MAX}) {
        EXPECT_EQ(expect_written_in_place_alike(response_index(dir.file("partial")).find(id, before_noon), nhalf,
                                                10.0, motion, threads),
                  "");
        const std::string error = expect_written_in_place_alike(response_index(dir.file("rising")).find(id, before_noon),
                                                                nhalf, 10.0, motion, threads);
        // With a single bin the two calls need only agree with each other; an overflow is demanded
        // just for the larger grids.
        if (nhalf > 1) {
          EXPECT_NE(error.find("beyond single precision"), std::string::npos) << error;
        }
      }
    }
  }
}

struct bins_case {
  const char* file;  // in the source tree
  // The exponent of the transform's length, not of the number of bins: 16 stands for 65536 samples
  // and gives 65536 / 2 + 1 = 32769 bins.
  int log2_bins;
  // The program's -u option; it must name the same motion as the next field, or the two sides
  // compute different things.
  const char* units;
  ground_motion motion;
};

void expect_bins_equal_text(const bins_case& c) {
  temp_dir dir;
  const std::string file = testsupport::source_dir() + "/" + c.file;
  const long nhalf = (1L << c.log2_bins) / 2 + 1;
  // The same text goes to the program and, through frequency_from_text, to the library, so both
  // start from an identical top frequency.
  const std::string fmax_text = "9.99999905";
  // Linear spacing matches the evenly spaced bins of a transform, and the cs output gives real and
  // imaginary parts in one file.
  const testsupport::run_result r =
      evalresp_in(dir, "COLA BHZ 2013 144 0 " + fmax_text + " " + std::to_string(nhalf) + " -u " + c.units +
                           " -s lin -r cs -f " + file);
  ASSERT_EQ(r.status, 0) << r.err;
  const text_spectrum text = read_spectrum(dir.file("SPECTRA.IU.COLA.00.BHZ"));
  const bins_response lib =
      evaluate_at_bins(response_index(file).find(cola, before_noon), nhalf, *frequency_from_text(fmax_text), c.motion);
  // The sizes must match before the loop, which indexes both sides with the library's count.
  ASSERT_EQ(lib.values.size(), text.values.size());
  std::size_t differing = 0;
  for (std::size_t k = 0; k < lib.values.size(); ++k) {
    const bool same = std::bit_cast<std::uint32_t>(lib.values[k].real()) == std::bit_cast<std::uint32_t>(text.values[k].real()) &&
                      std::bit_cast<std::uint32_t>(lib.values[k].imag()) == std::bit_cast<std::uint32_t>(text.values[k].imag()) &&
                      format_number(lib.frequencies[k]) == text.frequencies[k];
    if (!same && differing++ < 3) ADD_FAILURE() << c.file << " 2^" << c.log2_bins << " " << c.units << " bin " << k;
  }
  EXPECT_EQ(differing, 0u) << c.file << " 2^" << c.log2_bins << " " << c.units;
  // The result is not needed: the helper records any mismatch itself.
  expect_written_in_place_alike(response_index(file).find(cola, before_noon), nhalf, *frequency_from_text(fmax_text),
                                c.motion, SIZE_MAX);
}

TEST(BinsEvaluation, ValuesAreThoseTheSpectrumTextReadsBackAsBitForBit) {
  const char* resp = "examples/data/RESP.IU.COLA.00.BHZ";
  const char* xml = "tests/evalresp/data/IU.COLA.00.BHZ.xml";
  std::vector<bins_case> cases;
  // The RESP file in velocity runs at every length from 2^16 to 2^22. The other units and the XML
  // form run at the two ends only, which keeps the number of program runs down.
  for (int k = 16; k <= 22; ++k) cases.push_back({resp, k, "vel", ground_motion::velocity});
  for (int k : {16, 22}) {
    cases.push_back({resp, k, "dis", ground_motion::displacement});
    cases.push_back({resp, k, "acc", ground_motion::acceleration});
    cases.push_back({xml, k, "vel", ground_motion::velocity});
    cases.push_back({xml, k, "dis", ground_motion::displacement});
  }
  for (const bins_case& c : cases) expect_bins_equal_text(c);
}

TEST(BinsEvaluation, RoundingAsTextNearFloatMidpoints) {
  // Values whose 9-digit text falls on the other side of a midpoint than the
  // value itself, and values far from one: both as the text reads back.
  for (double v : {1.0, 0.1, 1.00000006, 1.0000000596046448, 3.4e38, 1e-40, -2.5e-7, 123456.789}) {
    float rounded = 0.0f;
    std::string text = format_number(v);
    float want = 0.0f;
    ASSERT_TRUE(freeform::parse_reals(text, &want, 1)) << text;
    // For 1.0000000596046448, the midpoint between 1 and the next float, a plain cast gives 1 by
    // ties to even. Its text is 1.00000006, just above the midpoint, and reads back as 1.00000012,
    // which is the answer wanted here.
    ASSERT_TRUE(rounded_as_text(v, rounded)) << v;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(rounded), std::bit_cast<std::uint32_t>(want)) << text;
  }
  float ignored;
  // Beyond the float range the function reports false, and its output argument is not looked at.
  EXPECT_FALSE(rounded_as_text(1e300, ignored));
}

// The float a value's 9-digit text reads back as, by the text itself.
bool float_by_text(double v, float& read) {
  // An overflow counts as unreadable whether the parser refuses it or returns infinity.
  return freeform::parse_reals(format_number(v), &read, 1) && std::isfinite(read);
}

// Values that land on or beside the points where either rounding turns:
// float midpoints, decimal halfway points of the ninth digit, powers of ten
// and two, the ends of the float range; and a spread over every exponent.
std::vector<double> rounding_edge_values() {
  std::vector<double> values;
  // Adds v, the doubles next to it on both sides, and -v. The target 2 * v + 1 lies above v for 0
  // as well, where 2 * v alone would not move.
  auto with_neighbours = [&](double v) {
    for (double x : {v, std::nextafter(v, 0.0), std::nextafter(v, 2 * v + 1), -v}) values.push_back(x);
  };
  // The fixed seed repeats the same engine sequence on every run, so a failure can be reproduced.
  std::mt19937_64 random(20261226);
  // Wider than the float range at both ends: from below the smallest subnormal, about 1.4e-45, to
  // above the largest float, about 3.4e38.
  std::uniform_real_distribution<double> exponent(-47.0, 39.5);
  // Positive floats from the smallest subnormal to the one before the largest, so the next float
  // up is still finite.
  std::uniform_int_distribution<std::uint32_t> float_bits(0x00000001u, 0x7F7FFFFEu);
  std::uniform_int_distribution<long> nine_digits(100000000, 999999999);
  std::uniform_int_distribution<int> decimal_exponent(-53, 30);
  for (int i = 0; i < 200000; ++i) {
    const double v = std::pow(10.0, exponent(random));
    values.push_back(i % 2 ? v : -v);
    const float f = std::bit_cast<float>(float_bits(random));
    // Neighbouring floats add and halve exactly in double, so this is the true midpoint.
    with_neighbours((static_cast<double>(f) + std::nextafter(f, INFINITY)) / 2.0);
    const double halfway = (static_cast<double>(nine_digits(random)) + 0.5) * std::pow(10.0, decimal_exponent(random));
    with_neighbours(halfway);
    // The ninth digit's halfway point that straddles the float midpoint: the
    // digit rounded either way gives a different float.
    const long double midpoint = (static_cast<long double>(f) + std::nextafter(f, INFINITY)) / 2;
    // Scales the midpoint to nine digits before the point. For 1.0000000596 e is -8 and the scaled
    // value 100000005.96, so straddle becomes 100000005.5e-8 = 1.000000055. Rounded down, its text
    // 1.00000005 reads as 1; rounded up, 1.00000006 reads as the next float.
    const int e = static_cast<int>(std::floor(std::log10(midpoint))) - 8;
    const long double straddle = (std::floor(midpoint / std::pow(10.0L, e)) + 0.5L) * std::pow(10.0L, e);
    double near = std::nextafter(static_cast<double>(straddle), 0.0);
    // Together with the step above this starts four doubles below the halfway point. The next loop
    // stores eight in a row, from four below to three above, which absorbs the rounding in
    // computing the point.
    for (int step = 0; step < 3; ++step) near = std::nextafter(near, 0.0);
    for (int step = 0; step < 8; ++step, near = std::nextafter(near, INFINITY)) values.push_back(near);
  }
  for (int e = -46; e <= 39; ++e) with_neighbours(std::pow(10.0, e));
  // 2^-150 is half the smallest subnormal float, and 2^128 the first power of two past the
  // largest.
  for (int e = -150; e <= 128; ++e) with_neighbours(std::ldexp(1.0, e));
  // Among these are the largest float, the midpoint above it where rounding turns to infinity, the
  // smallest normal and subnormal floats, and half the latter. Zero also brings in -0.0, whose
  // sign must survive.
  for (double v : {0.0, 3.4028234663852886e38, 3.4028235677973366e38, 1.1754943508222875e-38, 1.401298464324817e-45,
                   7.006492321624085e-46, 1e-14, 1e30})
    with_neighbours(v);
  return values;
}

TEST(BinsEvaluation, RoundingAsTextGivesTheFloatOfTheTextOnEveryEdgeAndExponent) {
  std::size_t differing = 0;
  for (double v : rounding_edge_values()) {
    float by_text = 0.0f, rounded = 0.0f;
    const bool readable = float_by_text(v, by_text);
    const bool found = rounded_as_text(v, rounded);
    // The function must refuse exactly those values whose text gives no finite float; the bits are
    // compared where both succeed.
    EXPECT_EQ(found, readable) << format_number(v);
    // Counts every difference but prints the first ten, as the list holds about 3.4 million
    // values.
    if (found && readable && std::bit_cast<std::uint32_t>(rounded) != std::bit_cast<std::uint32_t>(by_text) &&
        ++differing <= 10)
      ADD_FAILURE() << format_number(v) << " read " << by_text << " found " << rounded;
  }
  EXPECT_EQ(differing, 0u);
}

}  // namespace
