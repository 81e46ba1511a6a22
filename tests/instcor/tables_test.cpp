// The station table, the channel renaming, the name length and the names
// of evalresp's spectrum and its copy.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "instcor/response_retrieval.h"
#include "instcor/tables.h"

namespace {

// Rows are counted from 1 and 0 means no match, so row 52 is stns[51]. PFO stands at rows 52 and
// 85 and the first is returned. The code is compared whole: PFOT and PFO_ have rows of their own,
// while PFOXX, a leading blank or another case gives 0.
TEST(StationTable, FirstMatchingRowOfPaddedCaseSensitiveCodes) {
  struct Case {
    const char* kstnm;
    int row;
  } cases[] = {
      {"AFI", 1},  {"ANMO", 4},  {"JAS1", 33}, {"PFO", 52},  {"PFOT", 53}, {"PFO_", 54},
      {"ZOBO", 75}, {"AAK", 76}, {"KIP", 37},  {"TLY", 88},  {"AGD", 89},  {"HDC2", 95},
      {"WUS", 108}, {"NOC", 109}, {"ECH", 113}, {"ANMO1", 0}, {"PFOXX", 0}, {"anmo", 0},
      {"Pfo", 0},   {" PFO", 0}, {"", 0},       {"-12345", 0}, {"XYZ", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(instcor::find_station(c.kstnm), c.row) << c.kstnm;
}

TEST(StationTable, RowsOfEachNetworkAndTheTwoDuplicates) {
  EXPECT_EQ(instcor::stns[84].trimmed(), "PFO");  // row 85, never found
  EXPECT_EQ(instcor::stns[97].trimmed(), "KIP");  // row 98, never found
  EXPECT_EQ(instcor::stns[74].trimmed(), "ZOBO");
  EXPECT_EQ(instcor::stns[87].trimmed(), "TLY");
  EXPECT_EQ(instcor::stns[88].trimmed(), "AGD");
  // Rows 1..108 ascend within each network.
  const std::pair<int, int> networks[] = {{0, 74}, {75, 87}, {88, 107}};
  // Both bounds are indices from 0, inclusive. Comparing i with i + 1 below last keeps the step
  // from one network to the next out, as from ZOBO (74) to AAK (75). The strict comparison also
  // rules out a code twice within a network.
  for (auto [first, last] : networks)
    for (int i = first; i < last; ++i)
      EXPECT_LT(instcor::stns[i].view(), instcor::stns[i + 1].view()) << "row " << i + 1;
}

TEST(ChannelMapping, FirstThreeCharactersOfSixOldCodes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"LPZ", "LHZ     "}, {"LPN", "LHN     "}, {"LPE", "LHE     "}, {"IPZ", "BHZ     "},
      {"IPN", "BHN     "}, {"IPE", "BHE     "}, {"BHZ", "BHZ     "}, {"LPZ12345", "LHZ12345"},
      {"lpz", "lpz     "}, {"LP", "LP      "},  {" LPZ", " LPZ    "}, {"IPX", "IPX     "},
  };
  for (const auto& c : cases) {
    freeform::fixed_text<8> channel(c.in);
    // The channel is rewritten in place. The view is the full eight characters, so the expected
    // texts carry their padding, and LPZ12345 shows that characters after the third stay.
    instcor::equiv(channel);
    EXPECT_EQ(channel.view(), c.out) << c.in;
  }
}

TEST(NameLength, CharactersBeforeTheFirstBlank) {
  struct Case {
    std::string text;
    int n;
    int length;
  } cases[] = {
      {std::string(20, 'a') + std::string(50, ' '), 70, 20},
      {std::string(70, 'b'), 70, 70},
      {" starts with a blank", 70, 0},
      {"two words", 70, 3},
      {std::string(80, 'c'), 70, 70},
      {"", 70, 0},
  };
  for (const auto& c : cases) {
    // Starting at -1 makes a call that leaves position unset fail, even where 0 is expected.
    int position = -1;
    instcor::getend(c.text, position, c.n);
    EXPECT_EQ(position, c.length) << '[' << c.text << ']';
  }
}

TEST(SpectrumNames, PrefixThenTheResponseNameFromItsFifthCharacter) {
  const freeform::fixed_text<70> resp("RESP.IU.ANMO..BHZ");
  EXPECT_EQ(instcor::response_spectrum_name("SPECTRA", resp).trimmed(), "SPECTRA.IU.ANMO..BHZ");
  EXPECT_EQ(instcor::response_spectrum_name("SPECTRE", resp).trimmed(), "SPECTRE.IU.ANMO..BHZ");
  // A directory part is not part of the spectrum's name.
  for (const char* elsewhere : {"resp/RESP.IU.ANMO..BHZ", "/data/IU/RESP.IU.ANMO..BHZ", "./RESP.IU.ANMO..BHZ"})
    EXPECT_EQ(instcor::response_spectrum_name("SPECTRA", elsewhere).trimmed(), "SPECTRA.IU.ANMO..BHZ");
  // Without its directory the name is abc, which has no fifth character, so the prefix stands
  // alone.
  EXPECT_EQ(instcor::response_spectrum_name("SPECTRA", "resp/abc").trimmed(), "SPECTRA");

  std::string long_name;
  for (int i = 0; i < 70; ++i) long_name += static_cast<char>('A' + i % 26);
  const freeform::fixed_text<70> full(long_name);
  // Seven prefix characters leave room for 63 of the 66 from the fifth on; the last three are cut.
  EXPECT_EQ(instcor::response_spectrum_name("SPECTRA", full).view(),
            "SPECTRA" + long_name.substr(4, 63));
}

}  // namespace
