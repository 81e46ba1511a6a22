/*
 * Fills a caller's buffer through response_at, so a source need implement only that method.
 */
#include "instcor/response_source.h"

#include <algorithm>

namespace instcor {

posixio::result<response_written> response_source::response_into(const response_query& query,
                                                                  std::span<specaid::cfloat> r) const {
  posixio::result<response_values> got = response_at(query);
  if (!got.ok()) return got.error();
  const std::size_t fit = std::min(got->r.size(), r.size());
  std::copy_n(got->r.begin(), fit, r.begin());
  // With 10 bins given and room for 8, bins 8 and 9 are tested; with none left over the flag stays
  // false.
  const bool nonzero_beyond = std::any_of(got->r.begin() + static_cast<std::ptrdiff_t>(fit), got->r.end(),
                                          [](specaid::cfloat value) { return value != specaid::cfloat(0.0f, 0.0f); });
  return response_written{got->r.size(), std::move(got->warnings), nonzero_beyond};
}

}  // namespace instcor
