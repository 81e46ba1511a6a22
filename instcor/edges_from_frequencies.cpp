#include <cmath>

#include "instcor/band_edges.h"

namespace instcor {

namespace {

bool bin_reaches(int k, float df, float frequency) {
  return static_cast<float>(k - 1) * df >= frequency;
}

// The smallest bin from start on whose frequency is not below the given
// one, limited to nhalf. The bin frequencies rise with k, so the bin is
// found by bisection. A frequency that is not a number leaves the edge at
// start; one that no bin up to nhalf reaches gives nhalf.
int lower_edge(float frequency, float df, int start, int nhalf) {
  if (std::isnan(frequency) || start >= nhalf || bin_reaches(start, df, frequency)) return start;
  if (!bin_reaches(nhalf, df, frequency)) return nhalf;
  int below = start;  // does not reach
  int above = nhalf;  // reaches
  while (above - below > 1) {
    const int middle = below + (above - below) / 2;
    if (bin_reaches(middle, df, frequency))
      above = middle;
    else
      below = middle;
  }
  return above;
}

// The last bin whose frequency is not above the given one: the truncated
// quotient plus one, limited to 1..nhalf. A quotient that is not a number
// gives bin 1, like a frequency below zero.
int upper_edge(float frequency, float df, int nhalf) {
  const float bins = frequency / df;
  if (std::isnan(bins) || bins < 0.0f) return 1;
  if (bins >= static_cast<float>(nhalf)) return nhalf;
  return static_cast<int>(bins) + 1;
}

}  // namespace

void check_order(const float T[4], void (*between)(const float T[4])) {
  if (T[0] > T[1]) specaid::prerr();
  if (between != nullptr) between(T);
  if (T[2] > T[3]) specaid::prerr();
  if (T[1] >= T[2]) specaid::prerr();
}

void edges_from_frequencies(float df, int nhalf, const float T[4], int edges[4]) {
  const int last = nhalf < 1 ? 1 : nhalf;
  edges[0] = lower_edge(T[0], df, 1, last);
  edges[1] = lower_edge(T[1], df, edges[0], last);
  edges[2] = upper_edge(T[2], df, last);
  edges[3] = upper_edge(T[3], df, last);
}

}  // namespace instcor
