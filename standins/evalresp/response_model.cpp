/*
 * Completes the taps of a symmetric FIR from its listed half.
 */
#include "standins/evalresp/response_model.h"

namespace standins::evalresp {

std::vector<double> expand_taps(char symmetry, const std::vector<double>& listed) {
  std::vector<double> taps = listed;
  if (symmetry == 'A' || listed.empty()) return taps;
  // Listed 1 2 3 becomes 1 2 3 2 1 for 'B', 1 2 3 3 2 1 for 'C'.
  std::size_t mirrored = symmetry == 'B' ? listed.size() - 1 : listed.size();
  for (std::size_t k = mirrored; k-- > 0;) taps.push_back(listed[k]);
  return taps;
}

}  // namespace standins::evalresp
