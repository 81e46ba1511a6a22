/*
 * Checks what the parser makes of RESP text: the channel epochs, their times, their stages with
 * filters and gains, and the line and message of an error. One test reads a real file and compares
 * chosen values; the others build small texts from the resptext helpers, which are joined in file
 * order as header, stages and sensitivity. The stages of an epoch are looked up by number, stage 0
 * being the overall sensitivity. The error cases rely on how many lines each helper writes, so a
 * change to a helper's layout shifts the lines expected here.
 */
#include "standins/evalresp/resp_parser.h"

#include <gtest/gtest.h>

#include "tests/evalresp/evalresp_run.h"
#include "tests/evalresp/resp_text.h"
#include "tests/support/test_support.h"

namespace {

using namespace standins::evalresp;

std::string cola_text() {
  return testsupport::read_file(testsupport::source_dir() + "/examples/data/RESP.IU.COLA.00.BHZ");
}

TEST(EvalrespRespParser, ReadsTheRealFile) {
  std::vector<channel_epoch> epochs = parse_resp(cola_text());
  ASSERT_EQ(epochs.size(), 1u);
  const channel_epoch& e = epochs[0];
  EXPECT_EQ(e.network, "IU");
  EXPECT_EQ(e.station, "COLA");
  EXPECT_EQ(e.location, "00");
  EXPECT_EQ(e.channel, "BHZ");
  // The three parts are year, day of the year and seconds into that day: 04:00 is 4 * 3600 =
  // 14400.
  EXPECT_EQ(e.start, (epoch_time{2012, 258, 4 * 3600.0}));
  ASSERT_TRUE(e.end.has_value());
  EXPECT_EQ(*e.end, (epoch_time{2599, 365, 23 * 3600.0 + 59 * 60.0 + 59.0}));
  // The stages 0 to 3; the sensitivity counts as one of them.
  ASSERT_EQ(e.stages.size(), 4u);

  const stage& s1 = e.stages.at(1);
  ASSERT_EQ(s1.filters.size(), 1u);
  EXPECT_EQ(s1.filters[0].input_units, "M/S");
  // std::get throws when the filter is of another kind, so a stage read as the wrong blockette
  // fails the test here.
  const auto& pz = std::get<pole_zero_filter>(s1.filters[0].form);
  EXPECT_EQ(pz.type, 'A');
  // Exact comparison works because the parsed text and the literal are the same decimal number and
  // round to the same double.
  EXPECT_EQ(pz.a0, 86270.5);
  EXPECT_EQ(pz.zeros.size(), 2u);
  ASSERT_EQ(pz.poles.size(), 5u);
  EXPECT_EQ(pz.poles[2], std::complex<double>(-22.7121, -27.1065));
  EXPECT_EQ(s1.gain, 2013.04);
  EXPECT_EQ(s1.gain_frequency, 0.02);

  const auto& digitiser = std::get<coefficient_filter>(e.stages.at(2).filters.at(0).form);
  // A stage that only has a gain still keeps its filter entry, with both lists empty.
  EXPECT_TRUE(digitiser.numerators.empty() && digitiser.denominators.empty());
  EXPECT_EQ(e.stages.at(2).gain, 1677720.0);

  const stage& s3 = e.stages.at(3);
  const auto& taps = std::get<coefficient_filter>(s3.filters.at(0).form).numerators;
  ASSERT_EQ(taps.size(), 67u);
  // The first and last taps together with the count show that no row was lost at either end.
  EXPECT_EQ(taps.front(), -3.65342e-17);
  EXPECT_EQ(taps.back(), -5.42954e-11);
  ASSERT_TRUE(s3.sampling.has_value());
  EXPECT_EQ(s3.sampling->input_rate, 20.0);
  EXPECT_EQ(s3.sampling->correction, 1.6305);

  EXPECT_TRUE(e.stages.at(0).filters.empty());
  EXPECT_EQ(e.stages.at(0).gain, 3.37732e9);
  EXPECT_EQ(e.stages.at(0).gain_frequency, 0.02);
}

// CRLF line ends and TABs between the fields give the same channel.
TEST(EvalrespRespParser, CrLfAndTabs) {
  using namespace resptext;
  // One stage of poles and zeros and one FIR stage, so that rows with several numbers, counts,
  // units and dates all pass through the changed separators.
  std::string lf = header() +
                   poles_zeros(1, 'A', "M/S", 2.5, {{0, 0}}, {{-1.5, 2.5}, {-1.5, -2.5}}) +
                   gain(1, 100.0) + fir(2, 'B', {0.25, 0.5}) + sampling(2, 40.0, 0.1) +
                   gain(2, 1.0) + sensitivity(250.0);
  std::string crlf_tabs;
  for (char c : lf) {
    if (c == '\n') crlf_tabs += "\r\n";
    else if (c == ' ') crlf_tabs += '\t';
    else crlf_tabs += c;
  }
  // The plain text goes through the same checks first, so a failure there points to the text
  // itself and not to its separators.
  for (const std::string& text : {lf, crlf_tabs}) {
    std::vector<channel_epoch> epochs = parse_resp(text);
    ASSERT_EQ(epochs.size(), 1u);
    const channel_epoch& e = epochs[0];
    EXPECT_EQ(e.station, "TEST");
    EXPECT_EQ(e.channel, "BHZ");
    EXPECT_FALSE(e.end.has_value());
    const auto& pz = std::get<pole_zero_filter>(e.stages.at(1).filters.at(0).form);
    EXPECT_EQ(pz.a0, 2.5);
    EXPECT_EQ(pz.poles, (std::vector<std::complex<double>>{{-1.5, 2.5}, {-1.5, -2.5}}));
    EXPECT_EQ(e.stages.at(1).filters[0].input_units, "M/S");
    EXPECT_EQ(e.stages.at(1).gain, 100.0);
    // The two listed taps with symmetry B open out to three.
    EXPECT_EQ(std::get<fir_filter>(e.stages.at(2).filters.at(0).form).taps,
              (std::vector<double>{0.25, 0.5, 0.25}));
    EXPECT_EQ(e.stages.at(2).sampling->input_rate, 40.0);
  }
}

TEST(EvalrespRespParser, ExpandsSymmetricTaps) {
  struct {
    char symmetry;
    // For n listed taps, A keeps n, B mirrors about the last one to give 2n - 1, and C repeats the
    // last one to give 2n: three listed become 3, 5 or 6. A single tap under B is its own centre
    // and stays one.
    std::vector<double> listed, full;
  } cases[] = {
      {'A', {1, 2, 3}, {1, 2, 3}},
      {'B', {1, 2, 3}, {1, 2, 3, 2, 1}},
      {'C', {1, 2, 3}, {1, 2, 3, 3, 2, 1}},
      {'B', {4}, {4}},
  };
  for (const auto& c : cases) {
    std::vector<channel_epoch> epochs =
        parse_resp(resptext::header() + resptext::fir(1, c.symmetry, c.listed) + resptext::sensitivity(1.0));
    EXPECT_EQ(std::get<fir_filter>(epochs.at(0).stages.at(1).filters.at(0).form).taps, c.full)
        << c.symmetry;
  }
}

TEST(EvalrespRespParser, EpochsLocationsAndEndings) {
  using resptext::channel;
  channel first{.start = "2001,010", .end = "2005,001,12:00", .location = "??"};
  channel second{.start = "2005,001,12:00", .location = ""};
  std::string text = resptext::gain_only("M/S", 1.0, first) + resptext::gain_only("M/S", 2.0, second);
  // A further epoch of the same station given by a channel line alone.
  text += resptext::field("B052F03", "Location", "10") + resptext::field("B052F04", "Channel", "BHN") +
          resptext::field("B052F22", "Start date", "2010,100,01:02:03.5") +
          resptext::field("B052F23", "End date", "No Ending Time") + resptext::gain(1, 3.0) +
          resptext::sensitivity(3.0);
  std::vector<channel_epoch> epochs = parse_resp(text);
  ASSERT_EQ(epochs.size(), 3u);
  EXPECT_EQ(epochs[0].location, "");
  EXPECT_EQ(epochs[0].start, (epoch_time{2001, 10, 0.0}));
  // Comparing the optional with a plain value also fails when no end was read.
  EXPECT_EQ(epochs[0].end, (epoch_time{2005, 1, 12 * 3600.0}));
  EXPECT_EQ(epochs[0].stages.at(1).gain, 1.0);
  EXPECT_EQ(epochs[1].location, "");
  EXPECT_FALSE(epochs[1].end.has_value());
  EXPECT_EQ(epochs[1].stages.at(1).gain, 2.0);
  // The third epoch has no station or network lines of its own; both carry over from the header
  // before it.
  EXPECT_EQ(epochs[2].station, "TEST");
  EXPECT_EQ(epochs[2].network, "XX");
  EXPECT_EQ(epochs[2].location, "10");
  EXPECT_EQ(epochs[2].channel, "BHN");
  // 01:02:03.5 is 3600 + 120 + 3.5 = 3723.5 seconds.
  EXPECT_EQ(epochs[2].start, (epoch_time{2010, 100, 3723.5}));
  EXPECT_EQ(epochs[2].stages.at(1).gain, 3.0);
}

TEST(EvalrespRespParser, EpochTimes) {
  EXPECT_EQ(parse_epoch_time("2012,258,04:00:00.0000"), (epoch_time{2012, 258, 14400.0}));
  // Parts left off at the end count as zero: 04:30 is 14400 + 1800 = 16200, and a date alone means
  // midnight.
  EXPECT_EQ(parse_epoch_time("2012,258,04:30"), (epoch_time{2012, 258, 16200.0}));
  EXPECT_EQ(parse_epoch_time("2012,258,04"), (epoch_time{2012, 258, 14400.0}));
  EXPECT_EQ(parse_epoch_time("2012,258"), (epoch_time{2012, 258, 0.0}));
  // In turn: nothing at all, a day past the end of the year, an hour and a minute out of range, a
  // letter for the seconds, and text with no date.
  for (const char* bad : {"", "2012,400", "2012,258,25:00", "2012,258,04:61", "2012,1,0:0:x", "No"})
    EXPECT_THROW(parse_epoch_time(bad), std::invalid_argument) << bad;
}

// Replaces the first occurrence only. The text must contain from: otherwise find gives npos and
// replace throws std::out_of_range.
std::string with_replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(EvalrespRespParser, ErrorsNameTheLine) {
  using namespace resptext;
  const std::string h = header();  // 7 lines
  struct {
    std::string text;
    int line;
    std::string says;
  } cases[] = {
      {h + with_replaced(poles_zeros(1, 'A', "M/S", 1, {{0, 0}}, {}), "zeroes:     1", "zeroes:     2"),
       8, "announces 2 zeros, 1 listed"},
      {h + field("B058F03", "Stage sequence number", "1") + field("B058F04", "Gain", "1.5x"), 9,
       "\"1.5x\" is not a number"},
      {h + poles_zeros(1, 'Q', "M/S", 1, {}, {}), 8, "transfer function type"},
      {h + with_replaced(coefficients(1, "M/S", {1.0}), "1.000000000E+00", "abc"), 14,
       "\"abc\" is not a number"},
      {field("B058F03", "Stage sequence number", "1") + field("B058F04", "Gain", "1"), 1,
       "before any channel"},
      {h + gain(1, 1.0) + gain(1, 2.0), 12, "second gain"},
      {h + field("B058F04", "Gain", "1"), 8, "stage sequence number"},
  };
  for (const auto& c : cases) evalresp_test::expect_refused({c.text, c.line, c.says});
}

}  // namespace
