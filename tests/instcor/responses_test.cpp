// The command line's responses: evaluated in the process with no outside
// program on PATH, byte for byte what evalresp and awk give and what the
// dialogue gives; chosen by the trace's whole id at its first sample from a
// RESP file of any name, a StationXML document or a directory; the
// station's place filled from StationXML.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/evalresp/resp_text.h"
#include "tests/instcor/command_line_fixture.h"

namespace {

using namespace instcor_test;
namespace word = ts::word;

constexpr float delta = 0.05f;
// Header word numbers of the SAC fields the tests read. A word is four bytes, so its byte offset
// is four times its number: CMPINC lies at byte 232.
constexpr int STDP = 34, DIST = 50, AZ = 51, BAZ = 52, GCARC = 53, CMPAZ = 57, CMPINC = 58;

std::string bundled(const std::string& name) { return ts::source_dir() + "/examples/data/" + name; }

// A channel whose response is a gain alone, relating counts to m/s.
std::string gain_channel(const std::string& station, const std::string& location, double gain,
                         const std::string& start = "2000,001,00:00:00.0000",
                         const std::string& end = "No Ending Time") {
  resptext::channel c;
  c.network = "XX";
  c.station = station;
  c.location = location;
  c.start = start;
  c.end = end;
  return resptext::gain_only("M/S", gain, c);
}

// One channel epoch of a StationXML document. The default place, 10.5 N 20.25 E, differs from the
// one the fixture's traces carry, so a test can tell a kept value from a filled one. The default
// dip of -90 becomes a CMPINC of 0; a dip of 0 becomes 90.
struct xml_epoch {
  std::string station, location, start, end;  // end empty: open
  double gain;
  double latitude = 10.5, longitude = 20.25, elevation = 300, depth = 4, azimuth = 0, dip = -90;
};

std::string xml_number(double v) { return resptext::number(v); }

// The gain stands both as the instrument sensitivity and as the gain of the single stage, so the
// two agree. The stage has no poles or zeros and a normalization of 1, which makes the response
// flat: the gain alone at every frequency. An epoch with an empty end gets no endDate attribute.
std::string xml_channel(const xml_epoch& e) {
  const std::string units = "<InputUnits><Name>M/S</Name></InputUnits><OutputUnits><Name>COUNTS</Name></OutputUnits>";
  return "<Channel code=\"BHZ\" locationCode=\"" + e.location + "\" startDate=\"" + e.start + "\"" +
         (e.end.empty() ? "" : " endDate=\"" + e.end + "\"") + ">\n<Latitude>" + xml_number(e.latitude) +
         "</Latitude><Longitude>" + xml_number(e.longitude) + "</Longitude><Elevation>" +
         xml_number(e.elevation) + "</Elevation><Depth>" + xml_number(e.depth) + "</Depth><Azimuth>" +
         xml_number(e.azimuth) + "</Azimuth><Dip>" + xml_number(e.dip) + "</Dip>\n<Response>\n" +
         "<InstrumentSensitivity><Value>" + xml_number(e.gain) + "</Value><Frequency>1</Frequency>" + units +
         "</InstrumentSensitivity>\n<Stage number=\"1\"><PolesZeros>" + units +
         "<PzTransferFunctionType>LAPLACE (RADIANS/SECOND)</PzTransferFunctionType>"
         "<NormalizationFactor>1</NormalizationFactor><NormalizationFrequency>1</NormalizationFrequency>"
         "</PolesZeros><StageGain><Value>" +
         xml_number(e.gain) + "</Value><Frequency>1</Frequency></StageGain></Stage>\n</Response>\n</Channel>\n";
}

// A network's document: its stations in the order first named.
std::string network_document(const std::vector<xml_epoch>& epochs) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<FDSNStationXML xmlns=\"http://www.fdsn.org/xml/station/1\" schemaVersion=\"1.2\">\n"
      "<Source>test</Source><Created>2026-01-01T00:00:00Z</Created>\n<Network code=\"XX\">\n";
  // Epochs of one station are gathered under a single Station element, even when other stations
  // stand between them in the list.
  std::vector<std::string> stations;
  for (const xml_epoch& e : epochs)
    if (std::find(stations.begin(), stations.end(), e.station) == stations.end()) stations.push_back(e.station);
  for (const std::string& s : stations) {
    // The station's own place is the same for every station, while a channel may give another.
    // BBB's channel lies at -33.125, and that is the latitude its corrected trace must show, not
    // 10.5.
    text += "<Station code=\"" + s + "\"><Latitude>10.5</Latitude><Longitude>20.25</Longitude>"
            "<Elevation>300</Elevation>\n";
    for (const xml_epoch& e : epochs)
      if (e.station == s) text += xml_channel(e);
    text += "</Station>\n";
  }
  return text + "</Network>\n</FDSNStationXML>\n";
}

// Runs instcor by two routes that must agree: in the process, and through evalresp and awk. Each
// route gets a PATH of one private directory, so what a run can find there is fixed by the test
// and not by the machine.
class Responses : public CommandLineRun {
 protected:
  Responses() {
    outside_bin = dir.file("outside");
    no_bin = dir.file("nothing");
    ::mkdir(outside_bin.c_str(), 0755);
    ::mkdir(no_bin.c_str(), 0755);
    // Links to just the two programs, so that the outside route finds these and nothing else on
    // its PATH. The other directory stays empty: an in-process run that tried to start either
    // program by name would not find it.
    EXPECT_EQ(::symlink(EVALRESP_BIN, (outside_bin + "/evalresp").c_str()), 0);
    EXPECT_EQ(::symlink("/usr/bin/awk", (outside_bin + "/awk").c_str()), 0);
  }

  // instcor with a PATH holding neither evalresp nor awk, or, with
  // outside, through the real evalresp and awk (--evalresp).
  ts::run_result run(std::vector<std::string> args, bool outside = false) const {
    // The option goes in front, so the caller's options and trace names keep their order behind
    // it.
    if (outside) args.insert(args.begin(), "--evalresp");
    ts::run_options o;
    o.args = std::move(args);
    o.cwd = work;
    o.set_env = {
        {"SACAUX", ts::sacaux_dir()}, {"USER", user}, {"TMPDIR", tmp}, {"PATH", outside ? outside_bin : no_bin}};
    return ts::run_program(INSTCOR_BIN, o);
  }

  // Both routes on the same arguments, writing to out-in/ and out-ex/; the
  // outputs of each trace must be the same bytes.
  void expect_same_on_both_routes(std::vector<std::string> options, const std::vector<std::string>& traces) const {
    // What each run said, warnings first and then the lines of its standard output, compared at
    // the end once the output directory's name is masked.
    std::string said[2];
    for (int outside = 0; outside < 2; ++outside) {
      // Names of one length: the lines of both runs read alike.
      const std::string out = outside ? "out-ex" : "out-in";
      std::vector<std::string> args = options;
      args.push_back("-d");
      args.push_back(out);
      for (const std::string& t : traces) args.push_back(t);
      auto r = run(args, outside == 1);
      // A failed ASSERT leaves only this helper; the test that called it goes on.
      ASSERT_EQ(r.status, 0) << r.err;
      said[outside] = r.err + r.out;
      // The mask does not contain the name looked for, so searching again from the same place
      // moves on and the loop ends.
      for (std::size_t at = said[outside].find(out); at != std::string::npos; at = said[outside].find(out, at))
        said[outside].replace(at, out.size(), "out-**");
      // The files can be compared only after the second run, when both directories are filled.
      if (outside == 0) continue;
      for (const std::string& t : traces) {
        // An output is named after the last part of the trace's path, so the traces of one call
        // need different file names even if their directories differ. A later call writes to the
        // same two directories again.
        const std::string name = t.substr(t.rfind('/') + 1);
        EXPECT_TRUE(ts::read_file(work + "/out-in/" + name) == ts::read_file(work + "/out-ex/" + name))
            << name << " with " << (options.empty() ? "" : options[0] + " " + options.back());
      }
    }
    EXPECT_EQ(said[0], said[1]);
  }

  // A trace of XX.STATION.LOCATION.BHZ whose first sample is at the time.
  void network_trace(const std::string& name, const std::string& station, const std::string& location, int hour,
                     int minute, int count = 1024) const {
    // B is 0, so the first sample lies at the reference time itself, on day 123 of 2020, which is
    // 2 May in the StationXML dates. The default 1024 samples at 0.05 s last 51.2 s, short enough
    // to stay within an epoch unless the start is close to its end.
    auto t = trace(cosines({{1000.0, 1.0, 0.3}, {300.0, 3.1, 0.7}}, count, delta), delta, station, "BHZ", 0.0f);
    t.reference_time(2020, 123, hour, minute, 0, 0);
    t.text(ts::textpos::KNETWK, "XX").text(ts::textpos::KHOLE, location);
    t.write(data + "/" + name);
  }

  // The name is relative to the working directory, as on the command line, so outputs beside the
  // traces are read as data/NAME.
  std::vector<float> samples_of(const std::string& name) const {
    return ts::samples_of(ts::read_file(work + "/" + name));
  }

  std::string outside_bin, no_bin;
};

// Each output is half the one of a response of half the gain: the response
// the trace took.
void expect_gain_ratio(const std::vector<float>& of_gain, const std::vector<float>& of_double_gain) {
  // Both outputs must come from the same input samples, in this order: the one of the smaller gain
  // first. Correction divides by the gain, so gains of 1000 and 2000 give values in the ratio 2 to
  // 1.
  ASSERT_EQ(of_gain.size(), of_double_gain.size());
  // Two outputs of nothing but zeros would pass the comparison below.
  ASSERT_GT(largest_value(of_gain), 0.0);
  // Exact equality can be asked because doubling a binary float changes only its exponent and
  // rounds nothing. Gains that are not a power of two apart would need a tolerance.
  for (std::size_t i = 0; i < of_gain.size(); ++i) ASSERT_EQ(of_gain[i], 2.0f * of_double_gain[i]) << i;
}

TEST_F(Responses, InProcessGivesTheBytesOfEvalrespAndOfTheDialogue) {
  ts::write_file(data + "/IU.COLA.00.BHZ", ts::read_file(bundled("IU.COLA.00.BHZ")));
  ts::write_file(data + "/RESP.IU.COLA.00.BHZ", ts::read_file(bundled("RESP.IU.COLA.00.BHZ")));
  ts::write_file(work + "/cola.xml", ts::read_file(ts::source_dir() + "/tests/evalresp/data/IU.COLA.00.BHZ.xml"));
  // Six units, with and without a band, with the RESP file beside the trace or the StationXML
  // document named by -r: 24 pairs of runs. An empty string stands for leaving the option out.
  for (const char* unit : {"nm/s", "nm", "nm/s2", "m/s", "m", "m/s2"})
    for (const char* band : {"", "0.01,0.02,4,5"})
      for (const char* resp : {"", "cola.xml"}) {
        std::vector<std::string> options = {"-u", unit};
        if (*band) options.insert(options.end(), {"-b", band});
        if (*resp) options.insert(options.end(), {"-r", resp});
        expect_same_on_both_routes(options, {"data/IU.COLA.00.BHZ"});
      }
  expect_same_on_both_routes({"--convolve"}, {"data/IU.COLA.00.BHZ"});

  // The dialogue runs the outside programs: the same file for its answers.
  auto r = run({"--padded", "-u", "nm", "-b", "0.01 0.02 4 5", "-o", "cli.sac", "data/IU.COLA.00.BHZ"});
  ASSERT_EQ(r.status, 0) << r.err;
  ts::run_options o;
  // The answers, one to a line in the order the dialogue asks for them. It runs in the data
  // directory, hence the bare file names, and its band is the one given to -b above.
  o.input = "1\nIU.COLA.00.BHZ\ndialogue.sac\nRESP.IU.COLA.00.BHZ\n2\n2\n3\n0.01 0.02 4 5\n";
  o.cwd = data;
  o.set_env = {{"SACAUX", ts::sacaux_dir()}, {"USER", user}, {"PATH", outside_bin}};
  auto d = ts::run_program(INSTCOR_BIN, o);
  ASSERT_EQ(d.status, 0) << d.err;
  EXPECT_TRUE(ts::read_file(work + "/cli.sac") == ts::read_file(data + "/dialogue.sac"));
}

TEST_F(Responses, LongTracesGiveTheSameBytesOnBothRoutes) {
  ts::write_file(work + "/RESP.IU.COLA.00.BHZ", ts::read_file(bundled("RESP.IU.COLA.00.BHZ")));
  std::vector<std::string> traces;
  // 65536 and 4194304 samples, at 0.05 s about 55 minutes and 58 hours of data.
  for (int power : {16, 22}) {
    auto t = trace(cosines({{1000.0, 0.05, 0.3}, {300.0, 1.3, 0.7}}, 1 << power, delta), delta, "COLA", "BHZ");
    t.text(ts::textpos::KNETWK, "IU").text(ts::textpos::KHOLE, "00");
    t.reference_time(2013, 144, 5, 40, 9, 0);
    t.write(data + "/long" + std::to_string(power));
    traces.push_back("data/long" + std::to_string(power));
  }
  expect_same_on_both_routes({"-u", "nm"}, traces);
  // The second pass adds a band and sets -j to 1, where the first leaves it out; its outputs
  // replace those of the first.
  expect_same_on_both_routes({"-u", "m/s2", "-b", "0.002,0.005,1,2", "-j", "1"}, traces);
}

// Older files name no network: the station's channel is found in whatever
// network holds it, on both routes, and corrected alike.
TEST_F(Responses, ATraceThatNamesNoNetworkFindsItsStationsResponse) {
  ts::write_file(work + "/RESP.IU.COLA.00.BHZ", ts::read_file(bundled("RESP.IU.COLA.00.BHZ")));
  auto t = trace(cosines({{1000.0, 0.05, 0.3}, {300.0, 1.3, 0.7}}, 4096, delta), delta, "COLA", "BHZ");
  // Only the location is set here. KNETWK is not written, unlike in network_trace, although the
  // response file is named for network IU.
  t.text(ts::textpos::KHOLE, "00");
  t.reference_time(2013, 144, 5, 40, 9, 0);
  t.write(data + "/nonet");
  expect_same_on_both_routes({"-u", "nm", "-b", "0.002,0.005,1,2", "-r", "RESP.IU.COLA.00.BHZ"}, {"data/nonet"});
}

TEST_F(Responses, ResponseListsOfEitherRowFormGiveOneOutputOnBothRoutes) {
  // The list runs from 0.05 Hz to 10 Hz, the Nyquist frequency at 20 samples/s, so the band of 0.1
  // to 5 Hz used below lies wholly inside it. Only the bin at 0 Hz falls outside.
  const std::vector<resptext::list_entry> rows = {
      {0.05, 1400, -10}, {0.2, 1500, -3}, {1.0, 1500, 0}, {4.0, 1450, 8}, {10.0, 1300, 25}};
  // The two files differ only in the form of their rows; the header, the values and the
  // sensitivity are the same.
  for (bool indexed : {false, true}) {
    resptext::channel c;
    c.network = "XX", c.station = "LIST", c.location = "";
    ts::write_file(work + (indexed ? "/RESP.six" : "/RESP.five"),
                   resptext::header(c) + resptext::list_stage(1, "M/S", rows, indexed) + resptext::sensitivity(1500));
  }
  network_trace("list.sac", "LIST", "", 1, 0);
  expect_same_on_both_routes({"-r", "RESP.five", "-b", "0.1,0.2,4,5"}, {"data/list.sac"});
  // A failure inside the helper does not end this test, so the output is checked to exist before
  // it is read.
  ASSERT_TRUE(ts::file_exists(work + "/out-in/list.sac"));
  const std::string five = ts::read_file(work + "/out-in/list.sac");
  auto r = run({"-r", "RESP.six", "-b", "0.1,0.2,4,5", "-o", "six.sac", "data/list.sac"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(five == ts::read_file(work + "/six.sac"));
  // Bin 0 lies below the list: the evaluator's warning names the user's file.
  EXPECT_NE(r.err.find("instcor: data/list.sac: warning: RESP.six: "), std::string::npos) << r.err;
}

// The gain tells which response a trace took: 1000 for location 00 before noon, 2000 after it,
// 4000 for location 10. Output is inversely proportional to gain, so the morning's values are
// twice the afternoon's, and those twice the other location's.
TEST_F(Responses, EachTraceTakesTheEpochAndLocationOfItsOwnFirstSample) {
  // Two epochs meeting at noon, and a second location before the first.
  ::mkdir((work + "/r").c_str(), 0755);
  // Location 10 stands first, so taking the first block of the right station and channel would
  // give every trace a gain of 4000.
  ts::write_file(work + "/r/RESP.sta", gain_channel("STA", "10", 4000.0) +
                                           gain_channel("STA", "00", 1000.0, "2000,001,00:00:00", "2020,123,12:00:00") +
                                           gain_channel("STA", "00", 2000.0, "2020,123,12:00:00"));
  ts::write_file(work + "/single", gain_channel("STA", "00", 1000.0));
  network_trace("morning.sac", "STA", "00", 6, 0);
  network_trace("afternoon.sac", "STA", "00", 18, 0);
  network_trace("other.sac", "STA", "10", 6, 0);
  // Its reference time before noon, its first sample (B = 3 min) after.
  auto late = trace(cosines({{1000.0, 1.0, 0.3}, {300.0, 3.1, 0.7}}, 1024, delta), delta, "STA", "BHZ", 180.0f);
  // 11:59:00 plus 180 s is 12:02:00, so this trace belongs to the second epoch. Choosing by the
  // reference time alone would give it the gain of 1000.
  late.reference_time(2020, 123, 11, 59, 0, 0);
  late.text(ts::textpos::KNETWK, "XX").text(ts::textpos::KHOLE, "00").write(data + "/late.sac");
  // Crossing noon: the morning's epoch, with a warning.
  network_trace("crossing.sac", "STA", "00", 11, 59, 4000);
  // The same samples well away from noon. Corrected with the single open epoch of gain 1000, they
  // show what the crossing trace must give if the morning's response is used for its whole length.
  network_trace("crossing1.sac", "STA", "00", 6, 0, 4000);
  const std::vector<std::string> traces = {"data/morning.sac", "data/afternoon.sac", "data/other.sac",
                                           "data/late.sac", "data/crossing.sac"};
  for (bool outside : {false, true}) {
    std::vector<std::string> args = {"-b", "0.1,0.2,4,5", "-s", outside ? ".ex" : ".in", "-r", "r/RESP.sta"};
    args.insert(args.end(), traces.begin(), traces.end());
    auto r = run(args, outside);
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole of standard error is compared, so the other four traces, the late one among them,
    // must bring no warning.
    EXPECT_EQ(r.err, "instcor: data/crossing.sac: warning: response epoch ends at 2020,123,12:00:00, inside the "
                     "trace\n");
  }
  auto single = run({"-b", "0.1,0.2,4,5", "-s", ".1", "-r", "single", "data/morning.sac", "data/crossing1.sac"});
  ASSERT_EQ(single.status, 0) << single.err;
  for (const char* route : {".in", ".ex"}) {
    const std::string s = route;
    // The morning's epoch and the open epoch in the file "single" have the same gain, so even the
    // headers must agree.
    EXPECT_TRUE(ts::read_file(data + "/morning.sac" + s) == ts::read_file(data + "/morning.sac.1"));
    expect_gain_ratio(samples_of("data/morning.sac" + s), samples_of("data/afternoon.sac" + s));
    expect_gain_ratio(samples_of("data/afternoon.sac" + s), samples_of("data/other.sac" + s));
    EXPECT_TRUE(samples_of("data/late.sac" + s) == samples_of("data/afternoon.sac" + s));
    EXPECT_TRUE(samples_of("data/crossing.sac" + s) == samples_of("data/crossing1.sac.1"));
  }
}

TEST_F(Responses, ANetworksDocumentCorrectsEveryStationAndFillsItsPlace) {
  // Gains of 1000, 2000 and 4000 again mark the epoch or station taken. AAA's second epoch also
  // turns the sensor to azimuth 90 and dip 0, so its orientation shows which epoch filled the
  // header.
  ts::write_file(work + "/network.xml",
                 network_document({{"AAA", "00", "2019-01-01T00:00:00", "2020-05-02T12:00:00", 1000.0},
                                   {"AAA", "00", "2020-05-02T12:00:00", "", 2000.0, 10.5, 20.25, 300, 4, 90, 0},
                                   {"BBB", "00", "2019-01-01T00:00:00", "", 4000.0, -33.125, 151.5, 12, 0, 0, -90}}));
  network_trace("AAA1.BHZ", "AAA", "00", 6, 0);
  network_trace("AAA2.BHZ", "AAA", "00", 18, 0);
  // A defined place is the trace's; BBB's has none but an event.
  auto b = trace(cosines({{1000.0, 1.0, 0.3}, {300.0, 3.1, 0.7}}, 1024, delta), delta, "BBB", "BHZ", 0.0f);
  b.reference_time(2020, 123, 6, 0, 0, 0);
  b.text(ts::textpos::KNETWK, "XX").text(ts::textpos::KHOLE, "00");
  // -12345 marks a SAC field as undefined, which is what lets the document's values in.
  b.real(word::STLA, -12345.0f).real(word::STLO, -12345.0f).real(word::STEL, -12345.0f);
  // With an event place and LCALDA set, the distance and azimuths can be worked out as soon as the
  // station's place is filled.
  b.real(word::EVLA, -20.0f).real(word::EVLO, 170.0f).integer(word::LCALDA, 1);
  b.write(data + "/BBB.BHZ");

  auto r = run({"-u", "nm", "-b", "0.002,0.005,1,2", "-r", "network.xml", "-d", "corrected", "data/AAA1.BHZ",
                "data/AAA2.BHZ", "data/BBB.BHZ"});
  ASSERT_EQ(r.status, 0) << r.err;
  // AAA's trace says 34.9 N, 106.5 W, 1850 m: kept, each said once.
  for (const char* field : {"STLA is 34.9", "STLO is -106.5", "STEL is 1850"})
    EXPECT_NE(r.err.find(std::string("instcor: data/AAA1.BHZ: warning: ") + field), std::string::npos) << r.err;
  // The document supplies what BBB's header lacks, so no field may be reported as undefined.
  EXPECT_EQ(r.err.find("undefined"), std::string::npos) << r.err;
  const std::string a1 = ts::read_file(work + "/corrected/AAA1.BHZ");
  const std::string a2 = ts::read_file(work + "/corrected/AAA2.BHZ");
  const std::string bb = ts::read_file(work + "/corrected/BBB.BHZ");
  expect_gain_ratio(ts::samples_of(a1), ts::samples_of(a2));
  expect_gain_ratio(ts::samples_of(a2), ts::samples_of(bb));
  EXPECT_EQ(ts::real_at(a1, 4 * word::STLA), 34.9f);
  // Fields are filled one by one: the latitude above is the trace's own, while the depth, which it
  // does not have, comes from the document.
  EXPECT_EQ(ts::real_at(a1, 4 * STDP), 4.0f);
  EXPECT_EQ(ts::real_at(a2, 4 * CMPAZ), 90.0f);
  EXPECT_EQ(ts::real_at(a2, 4 * CMPINC), 90.0f);
  EXPECT_EQ(ts::real_at(bb, 4 * word::STLA), -33.125f);
  EXPECT_EQ(ts::real_at(bb, 4 * word::STLO), 151.5f);
  EXPECT_EQ(ts::real_at(bb, 4 * word::STEL), 12.0f);
  EXPECT_EQ(ts::real_at(bb, 4 * CMPINC), 0.0f);
  // These follow from the filled station place and the event. AAA's trace has no distance and must
  // keep it undefined, as the next check asks.
  for (int w : {DIST, AZ, BAZ, GCARC}) EXPECT_NE(ts::real_at(bb, 4 * w), -12345.0f) << w;
  EXPECT_EQ(ts::real_at(a1, 4 * DIST), -12345.0f);
  // The outside route writes the same.
  auto ex = run({"-u", "nm", "-b", "0.002,0.005,1,2", "-r", "network.xml", "-d", "ex", "data/AAA1.BHZ",
                 "data/AAA2.BHZ", "data/BBB.BHZ"},
                true);
  ASSERT_EQ(ex.status, 0) << ex.err;
  EXPECT_EQ(ex.err, r.err);
  for (const char* name : {"AAA1.BHZ", "AAA2.BHZ", "BBB.BHZ"})
    EXPECT_TRUE(ts::read_file(work + "/corrected/" + name) == ts::read_file(work + "/ex/" + name)) << name;
}

// The StationXML document has no extension and the text file holds no response, so files in a
// directory must be told apart by their content.
TEST_F(Responses, ADirectoryOfRespAndStationXmlIsSearchedAndTwoMatchesRefused) {
  ::mkdir((work + "/resp").c_str(), 0755);
  ts::write_file(work + "/resp/RESP.XX.AAA.00.BHZ", gain_channel("AAA", "00", 1000.0));
  ts::write_file(work + "/resp/network", network_document({{"BBB", "00", "2019-01-01T00:00:00", "", 2000.0}}));
  ts::write_file(work + "/resp/notes.txt", "not a response\n");
  network_trace("a.sac", "AAA", "00", 6, 0);
  network_trace("b.sac", "BBB", "00", 6, 0);
  network_trace("c.sac", "CCC", "00", 6, 0);
  for (bool outside : {false, true}) {
    auto r = run({"-b", "0.1,0.2,4,5", "-s", outside ? ".ex" : ".in", "-r", "resp", "data/a.sac", "data/b.sac",
                  "data/c.sac"},
                 outside);
    // The status is 1 because one trace failed; the two others are still corrected, as the ratio
    // of their outputs shows after the loop.
    EXPECT_EQ(r.status, 1);
    // Only the end is compared, as warnings about the traces before it come first.
    EXPECT_TRUE(r.err.ends_with(
        "instcor: data/c.sac: not corrected: no response for XX.CCC.00.BHZ at 2020,123,06:00:00 in resp\n"))
        << r.err;
    // The place in the document differs from the trace's, which is kept.
    EXPECT_NE(r.err.find("instcor: data/b.sac: warning: STLA is 34.9 in the trace, 10.5 in resp/network: the "
                         "trace's value is kept\n"),
              std::string::npos)
        << r.err;
  }
  expect_gain_ratio(samples_of("data/a.sac.in"), samples_of("data/b.sac.in"));
  EXPECT_TRUE(ts::read_file(data + "/b.sac.in") == ts::read_file(data + "/b.sac.ex"));

  // The copy has the same gain as the document's channel, so either would give the same samples;
  // two matches are refused all the same.
  ts::write_file(work + "/resp/RESP.copy", gain_channel("BBB", "00", 2000.0));
  auto twice = run({"-b", "0.1,0.2,4,5", "-s", ".2", "-r", "resp", "data/b.sac"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_EQ(twice.err, "instcor: data/b.sac: not corrected: resp: two responses for XX.BBB.00.BHZ at "
                       "2020,123,06:00:00: resp/RESP.copy and resp/network\n");
}

TEST_F(Responses, FailuresNameTheUsersFileAndTheEvaluatorsFirstLine) {
  ::mkdir((work + "/r").c_str(), 0755);
  std::string text = gain_channel("STA", "00", 1000.0);
  const std::size_t gain_at = text.find("B058F04");
  // The first value after the blockette's label is spoilt by one letter. Old and new text are both
  // three characters long, so the line count taken below from gain_at still holds.
  text.replace(text.find("1.0", gain_at), 3, "x.0");
  ts::write_file(work + "/r/RESP.bad", text);
  // Lines are counted from 1: the newlines before the label, plus one.
  const int bad_line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + gain_at, '\n'));
  ts::write_file(work + "/r/RESP.good", gain_channel("STA", "00", 1000.0));
  network_trace("a.sac", "STA", "00", 6, 0);
  network_trace("n.sac", "STA", "20", 6, 0);
  for (bool outside : {false, true}) {
    auto bad = run({"-s", ".x", "-r", "r/RESP.bad", "data/a.sac"}, outside);
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.err.starts_with("instcor: data/a.sac: not corrected: r/RESP.bad: line " +
                                    std::to_string(bad_line) + ": B058F04"))
        << bad.err;
    // The file is sound but holds location 00 only, so the message names the channel and moment
    // looked for rather than a line of the file.
    auto none = run({"-s", ".x", "-r", "r/RESP.good", "data/n.sac"}, outside);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "instcor: data/n.sac: not corrected: no response for XX.STA.20.BHZ at 2020,123,06:00:00 in "
                        "r/RESP.good\n");
    auto missing = run({"-s", ".x", "-r", "r/RESP.none", "data/a.sac"}, outside);
    EXPECT_EQ(missing.err, "instcor: data/a.sac: not corrected: no response file r/RESP.none\n");
  }
  // A trace that fails must leave no output under its name, on either route.
  EXPECT_FALSE(ts::file_exists(data + "/a.sac.x"));
}

// Three traces lack the same field and a RESP file has no station place to fill it from. The exact
// comparison asks for one warning, naming the first trace on the command line even with -j 3,
// whichever trace is finished first.
TEST_F(Responses, AnUndefinedStationFieldIsSaidOnceInARun) {
  ts::write_file(work + "/RESP.XX.STA.00.BHZ", gain_channel("STA", "00", 1000.0));
  std::vector<std::string> args = {"-b", "0.1,0.2,4,5", "-s", ".o", "-j", "3"};
  for (int i = 0; i < 3; ++i) {
    auto t = trace(cosines({{1000.0, 1.0, 0.3}}, 512, delta), delta, "STA", "BHZ");
    t.text(ts::textpos::KNETWK, "XX").text(ts::textpos::KHOLE, "00").real(word::STEL, -12345.0f);
    t.write(data + "/t" + std::to_string(i));
    args.push_back("data/t" + std::to_string(i));
  }
  auto r = run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "instcor: data/t0: warning: header field STEL is undefined\n");
}

}  // namespace
