/*
 * Rewrites a channel code in place from a table of three-letter prefixes; unlisted codes stay
 * unchanged.
 */
#include "instcor/equiv.h"

#include <string_view>

namespace instcor {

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
  // No new code is also listed as an old one, so one renaming cannot trigger another.
  for (const rename_rule& rule : rules) {
    if (channel.view().substr(0, 3) == rule.from) {
      for (int i = 0; i < 3; ++i) channel[i] = rule.to[i];
    }
  }
}

}  // namespace instcor
