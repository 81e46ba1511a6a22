#pragma once
// A long run of frequencies cut into consecutive parts that are worked on
// side by side in threads; each part's result depends on its own
// frequencies alone, so the parts put together are what one pass gives.
#include <cstddef>
#include <functional>

namespace standins::evalresp {

// The number of parts for count frequencies: 1 below two parts' worth.
std::size_t part_count(std::size_t count);

// Calls work(part, first, last) for each part [first, last) of
// 0 .. count, in threads; false when a call threw (what it threw is
// dropped: the caller redoes the whole in one pass to raise it in order).
bool run_in_parts(std::size_t count, std::size_t parts,
                  const std::function<void(std::size_t part, std::size_t first, std::size_t last)>& work);

}  // namespace standins::evalresp
