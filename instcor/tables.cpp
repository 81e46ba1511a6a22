/*
 * Looks up station codes by a linear scan, rewrites old channel codes in place, and measures names
 * up to their first blank. The three functions share no changing state, and the order of the
 * station rows is part of the result, since a row's position is the number returned.
 */
#include "instcor/tables.h"

#include <cstddef>

namespace instcor {

namespace {
using code = freeform::fixed_text<4>;
}

// Rows 1-108 ascend within each network; NOC, SEM, SBB, UNM, ECH were added
// later at the end. PFO and KIP occur twice: the lookup finds the first.
const std::array<code, station_count> stns = {
    // GDSN
    code("AFI"), code("ALQ"), code("ANMC"), code("ANMO"), code("ANTO"), code("BCAO"), code("BDF"),
    code("BER"), code("BGIO"), code("BJI"), code("BOCO"), code("CCM"), code("CHG"), code("CHTO"),
    code("CMB"), code("COL"), code("COR"), code("CTA"), code("CTAO"), code("EIL"), code("ENH"),
    code("GAC"), code("GDH"), code("GNI"), code("GRFO"), code("GSC"), code("GUMO"), code("HIA"),
    code("HON"), code("HRV"), code("ISA"), code("JAS"), code("JAS1"), code("KAAO"), code("KBS"),
    code("KEV"), code("KIP"), code("KMI"), code("KON"), code("KONO"), code("LEM"), code("LON"),
    code("LSA"), code("LZH"), code("MAIO"), code("MAJO"), code("MAT"), code("MDJ"), code("NWAO"),
    code("OGD"), code("PAS"), code("PFO"), code("PFOT"), code("PFO_"), code("QIZ"), code("RSCP"),
    code("RSNT"), code("RSNY"), code("RSON"), code("RSSD"), code("SBC"), code("SCP"), code("SHIO"),
    code("SLR"), code("SNZO"), code("SPA"), code("SSE"), code("SVD"), code("TATO"), code("TAU"),
    code("TLO"), code("TOL"), code("WMQ"), code("ZLP"), code("ZOBO"),
    // IDA
    code("AAK"), code("ALE"), code("ARU"), code("ERM"), code("ESK"), code("GAR"), code("KIV"),
    code("NNA"), code("OBN"), code("PFO"), code("RPN"), code("SUR"), code("TLY"),
    // GEO
    code("AGD"), code("BNG"), code("CAN"), code("CAY"), code("CRZF"), code("DRV"), code("HDC2"),
    code("HYB"), code("INU"), code("KIP"), code("MBO"), code("NOU"), code("PAF"), code("PPT"),
    code("RER"), code("SCZ"), code("SSB"), code("TAM"), code("WFM"), code("WUS"), code("NOC"),
    code("SEM"), code("SBB"), code("UNM"), code("ECH"),
};

int find_station(const freeform::fixed_text<8>& kstnm) {
  for (int row = 0; row < station_count; ++row) {
    // The four-character code is widened to eight, so a longer station name does not match on its
    // first four characters alone. The scan returns at the first hit: PFO gives 52, not 85.
    if (freeform::fixed_text<8>(stns[row].view()) == kstnm) return row + 1;
  }
  return 0;
}

namespace {
struct rename_rule {
  std::string_view from;
  std::string_view to;
};

constexpr rename_rule rules[] = {
    {"LPZ", "LHZ"}, {"LPN", "LHN"}, {"LPE", "LHE"},
    {"IPZ", "BHZ"}, {"IPN", "BHN"}, {"IPE", "BHE"},
};
}  // namespace

void equiv(freeform::fixed_text<8>& channel) {
  // The loop runs on after a match, which is harmless while no new code is also an old one; a rule
  // breaking that could rename a channel twice.
  for (const rename_rule& rule : rules) {
    if (channel.view().substr(0, 3) == rule.from) {
      // Characters from the fourth on stay as they were.
      for (int i = 0; i < 3; ++i) channel[i] = rule.to[i];
    }
  }
}

void getend(std::string_view text, int& position, int n) {
  int length = 0;
  // Both bounds are tested before the character is read, so a text shorter than n ends the count
  // at its own size. "AB CD" with n = 5 gives 2; an empty text or n = 0 gives 0.
  while (length < n && static_cast<std::size_t>(length) < text.size() && text[length] != ' ')
    ++length;
  position = length;
}

}  // namespace instcor
