/*
 * Checks how an epoch is chosen for a station, channel and day, and which directory entries count
 * as response files. Selection runs on epochs parsed from generated RESP text, each with its own
 * gain, so the gain found tells which epoch was taken. A day is judged at its first instant, and a
 * channel that is known but has no epoch for that day is told apart from one that does not occur.
 * The directory test works on empty files, so names and file type alone decide.
 */
#include "standins/evalresp/channel_selection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/evalresp/resp_text.h"
#include "tests/support/test_support.h"

namespace {

using namespace standins::evalresp;

// Two epochs of TEST BHZ with gains 1 and 2, and a BHN that is never asked for.
std::vector<channel_epoch> two_epochs() {
  using resptext::channel;
  // The first BHZ epoch ends at the instant the second begins, so day 2012,100 must select gain 2.
  // LATE begins four hours into that day: it has not started at midnight and is first selected on
  // day 101.
  return parse_resp(
      resptext::gain_only("M/S", 5.0, channel{.channel_name = "BHN", .start = "1990,001"}) +
      resptext::gain_only("M/S", 1.0, channel{.start = "2010,001", .end = "2012,100,00:00:00"}) +
      resptext::gain_only("M/S", 2.0, channel{.start = "2012,100", .end = "No Ending Time"}) +
      resptext::gain_only("M/S", 3.0, channel{.station = "LATE", .start = "2012,100,04:00"}));
}

TEST(EvalrespChannelSelection, StartIncludedEndExcludedAtTheStartOfTheDay) {
  std::vector<channel_epoch> epochs = two_epochs();
  struct {
    const char* station;
    const char* channel;
    int year, jday;
    double gain;  // 0: none selected
    bool seen;
  } cases[] = {
      {"TEST", "BHZ", 2010, 1, 1.0, true},   {"TEST", "BHZ", 2012, 99, 1.0, true},
      {"TEST", "BHZ", 2012, 100, 2.0, true}, {"TEST", "BHZ", 2500, 1, 2.0, true},
      {"TEST", "BHZ", 2009, 365, 0, true},   {"TEST", "BHE", 2011, 1, 0, false},
      {"OTHER", "BHZ", 2011, 1, 0, false},   {"LATE", "BHZ", 2012, 100, 0, true},
      {"LATE", "BHZ", 2012, 101, 3.0, true},
  };
  for (const auto& c : cases) {
    selection s = select_epoch(epochs, c.station, c.channel, c.year, c.jday);
    EXPECT_EQ(s.channel_seen, c.seen) << c.station << " " << c.year << "," << c.jday;
    if (c.gain == 0) {
      EXPECT_EQ(s.epoch, nullptr) << c.station << " " << c.year << "," << c.jday;
    } else {
      // ASSERT ends the test here, before the null pointer would be followed below.
      ASSERT_NE(s.epoch, nullptr) << c.station << " " << c.year << "," << c.jday;
      EXPECT_EQ(s.epoch->stages.at(1).gain, c.gain) << c.year << "," << c.jday;
    }
  }
}

TEST(EvalrespChannelSelection, RespFilesOfADirectory) {
  testsupport::temp_dir dir;
  // RESP.B is written before RESP.A, so the expected order shows sorting. The others fail on
  // letter case, on the prefix or on the missing dot.
  for (const char* name : {"RESP.B", "RESP.A", "resp.C", "SPECTRA.A", "RESPX"})
    testsupport::write_file(dir.file(name), "");
  // A directory is left out even though its name fits.
  std::filesystem::create_directory(dir.file("RESP.DIR"));
  EXPECT_EQ(resp_files_in(dir.path()), (std::vector<std::string>{"RESP.A", "RESP.B"}));
}

}  // namespace
