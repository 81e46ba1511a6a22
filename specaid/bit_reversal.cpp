#include "specaid/detail/bit_reversal.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace specaid {

namespace {

// Tiles of 16 x 16 values: a row of 16 complex values is two cache lines.
constexpr int tile_log2 = 4;
constexpr int tile = 1 << tile_log2;
static_assert(tile == reversal_tile);
// Below this size the whole array sits in the first-level cache and values
// are moved one by one.
constexpr int tiled_log2_minimum = tiled_reversal_log2_minimum;
static_assert(tiled_log2_minimum == 2 * tile_log2 + 2);

// Values are moved as 64-bit words: a plain copy of a complex value would
// move its two parts one at a time.
using word = std::uint64_t;
static_assert(sizeof(word) == sizeof(cfloat));
using tile_words = word[tile][tile];
static_assert(sizeof(tile_words) == sizeof(reversal_tile_values));

reversal_tile_values& as_values(tile_words& t) { return *reinterpret_cast<reversal_tile_values*>(&t); }

void run_on(tile_words& t, tile_work work) {
  if (work.run) work.run(as_values(t), work.context);
}

// Index = high << row_shift | middle << tile_log2 | low.
struct tile_layout {
  explicit tile_layout(int log2_count)
      : row_shift(log2_count - tile_log2), middle_bits(log2_count - 2 * tile_log2) {
    for (int c = 0; c < tile; ++c) low_reversed[c] = reversed(c, tile_log2);
  }
  int row_offset(int high, int middle) const { return (high << row_shift) | (middle << tile_log2); }

  int row_shift;
  int middle_bits;
  int low_reversed[tile];
};

void load_tile(const cfloat* values, const tile_layout& layout, int middle, tile_words& t) {
  for (int a = 0; a < tile; ++a) std::memcpy(t[a], values + layout.row_offset(a, middle), sizeof t[a]);
}

// The tile read, with the work done on it.
void load_tile(const cfloat* values, const tile_layout& layout, int middle, tile_words& t, tile_work work) {
  if (work.load_and_run) {
    work.load_and_run(as_values(t), values + layout.row_offset(0, middle), 1 << layout.row_shift, work.context);
    return;
  }
  load_tile(values, layout, middle, t);
  run_on(t, work);
}

// The tile of a real array as complex values (x, +0).
void load_real_tile(const float* values, const tile_layout& layout, int middle, tile_words& t) {
  const __m128 zero = _mm_setzero_ps();
  for (int a = 0; a < tile; ++a) {
    const float* row = values + layout.row_offset(a, middle);
    for (int c = 0; c < tile; c += 4) {
      const __m128 four = _mm_loadu_ps(row + c);
      _mm_storeu_ps(reinterpret_cast<float*>(&t[a][c]), _mm_unpacklo_ps(four, zero));
      _mm_storeu_ps(reinterpret_cast<float*>(&t[a][c + 2]), _mm_unpackhi_ps(four, zero));
    }
  }
}

// Writes the tile read at `middle` to the places of its values' reversed
// indices, whose middle bits are `target`: index (a, middle, c) goes to
// (rev c, target, rev a). Rows a and a + tile/2 land side by side
// (rev(a + tile/2) = rev a + 1 for a < tile/2), so they go out in pairs,
// two columns at a time.
void store_tile_reversed(cfloat* values, const tile_layout& layout, int target, const tile_words& t) {
  constexpr int half_tile = tile / 2;
  for (int c = 0; c < tile; c += 2) {
    cfloat* even_column_row = values + layout.row_offset(layout.low_reversed[c], target);
    cfloat* odd_column_row = values + layout.row_offset(layout.low_reversed[c + 1], target);
    for (int a = 0; a < half_tile; ++a) {
      const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&t[a][c]));
      const __m128i lower = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&t[a + half_tile][c]));
      const int at = layout.low_reversed[a];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(even_column_row + at), _mm_unpacklo_epi64(upper, lower));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(odd_column_row + at), _mm_unpackhi_epi64(upper, lower));
    }
  }
}

void store_tile_reversed(cfloat* values, const tile_layout& layout, int target, const tile_words& t,
                         tile_work work) {
  if (!work.store_reversed) {
    store_tile_reversed(values, layout, target, t);
    return;
  }
  work.store_reversed(*reinterpret_cast<const reversal_tile_values*>(&t), values + layout.row_offset(0, target),
                      1 << layout.row_shift);
}

}  // namespace

int reversed(int i, int bits) {
  int r = 0;
  for (int b = 0; b < bits; ++b) {
    r = (r << 1) | (i & 1);
    i >>= 1;
  }
  return r;
}

void bit_reverse(cfloat* values, int log2_count, tile_work work) {
  if (log2_count < tiled_log2_minimum) {
    const int count = 1 << log2_count;
    for (int i = 0; i < count; ++i) {
      const int j = reversed(i, log2_count);
      if (j > i) std::swap(values[i], values[j]);
    }
    return;
  }
  // For large arrays the index is split into a high, a middle and a low
  // part of tile_log2, log2_count - 2 tile_log2 and tile_log2 bits.
  // Reversal swaps and reverses the high and low parts and reverses the
  // middle, so the values whose middle is m and those whose middle is
  // rev(m) form two tiles that trade places as wholes, each read row by row
  // and written row by row instead of one value at a time across the whole
  // array. A tile with m = rev(m) is reordered within itself.
  const tile_layout layout(log2_count);
  tile_words first;
  tile_words second;
  for (int middle = 0; middle < (1 << layout.middle_bits); ++middle) {
    const int target = reversed(middle, layout.middle_bits);
    if (target < middle) continue;
    load_tile(values, layout, middle, first, work);
    if (target != middle) {
      load_tile(values, layout, target, second, work);
      store_tile_reversed(values, layout, middle, second, work);
    }
    store_tile_reversed(values, layout, target, first, work);
  }
}

void bit_reverse_real(const float* from, cfloat* to, int log2_count, tile_work work) {
  if (log2_count < tiled_log2_minimum) {
    const int count = 1 << log2_count;
    for (int i = 0; i < count; ++i) to[reversed(i, log2_count)] = cfloat(from[i], 0.0f);
    return;
  }
  const tile_layout layout(log2_count);
  tile_words t;
  for (int middle = 0; middle < (1 << layout.middle_bits); ++middle) {
    load_real_tile(from, layout, middle, t);
    run_on(t, work);
    store_tile_reversed(to, layout, reversed(middle, layout.middle_bits), t, work);
  }
}

}  // namespace specaid
