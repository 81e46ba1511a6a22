#pragma once
// Bit-reversed reordering of a complex array, the first step of the radix-2
// transform: the value at index i goes to index rev(i), the log2(count) low
// bits of i in reverse order.
#include "specaid/specaid.h"

namespace specaid {

// Arrays from this size on are reordered in square tiles of
// reversal_tile x reversal_tile values: tile[a][c] is the value whose index
// has a in its high and c in its low bits, and goes to the index with
// rev(c) in the high and rev(a) in the low bits.
inline constexpr int tiled_reversal_log2_minimum = 10;
inline constexpr int reversal_tile = 16;
using reversal_tile_values = cfloat[reversal_tile][reversal_tile];

// Work done on each tile between its reading and its writing: the rows of a
// tile, each to go to the low bits of 16 places, are the values of the first
// transform stages, so those stages can be run on the tile (see
// four1_stages.h). A null `run` does nothing.
struct tile_work {
  void (*run)(reversal_tile_values& tile, const void* context) = nullptr;
  const void* context = nullptr;
  // The same work reading the tile's rows from the array itself (row a at
  // first_row + a row_stride) into the tile; run in its place when given.
  void (*load_and_run)(reversal_tile_values& tile, const cfloat* first_row, int row_stride,
                       const void* context) = nullptr;
  // Writes tile[a][c] to first_row[rev(c) row_stride + rev(a)]; the
  // reversal's own writing when not given.
  void (*store_reversed)(const reversal_tile_values& tile, cfloat* first_row, int row_stride) = nullptr;
};

// rev(i): the `bits` low bits of i in reverse order.
int reversed(int i, int bits);

// In place: values i and rev(i) trade places.
void bit_reverse(cfloat* values, int log2_count, tile_work work = {});
// to[rev(i)] = (from[i], 0): a real trace as complex values, reordered on
// the way; the arrays do not overlap.
void bit_reverse_real(const float* from, cfloat* to, int log2_count, tile_work work = {});

}  // namespace specaid
