// The stages with 512-bit vectors of eight complex values, for processors
// that have AVX-512; chosen at run time. Only separate multiplies and adds
// are used (no fused multiply-add), so the roundings are those of the
// 128-bit version.
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx512f")

#include "specaid/detail/bit_reversal.h"
#include "specaid/detail/butterfly_passes.h"
#include "specaid/detail/four1_stages.h"

namespace specaid {

namespace {

struct avx512_ops {
  using vec = __m512;
  static constexpr int lanes = 8;

  static vec load(const cfloat* p) { return _mm512_loadu_ps(reinterpret_cast<const float*>(p)); }
  static vec load(const float* p) { return _mm512_loadu_ps(p); }
  static void store(cfloat* p, vec v) { _mm512_storeu_ps(reinterpret_cast<float*>(p), v); }
  // a + b, a first, as ordered_sum.
  static vec add(vec a, vec b) {
    vec sum;
    asm("vaddps %2, %1, %0" : "=v"(sum) : "v"(a), "v"(b));
    return sum;
  }
  static vec sub(vec a, vec b) { return _mm512_sub_ps(a, b); }
  static vec mul(vec a, vec b) { return _mm512_mul_ps(a, b); }
  static vec dup_real(vec w) { return _mm512_moveldup_ps(w); }
  static vec dup_imag(vec w) { return _mm512_movehdup_ps(w); }
  static vec swap_parts(vec b) { return _mm512_shuffle_ps(b, b, 0xB1); }
  static vec flip_signs(vec v, vec sign) {
    return _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(v), _mm512_castps_si512(sign)));
  }

  // (-wi, wi) for a factor of the table's own sign, (wi, -wi) for its
  // conjugate.
  static vec pattern(bool conjugate) {
    const vec own = _mm512_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f,
                                   -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f);
    return conjugate ? swap_parts(own) : own;
  }
  static vec sign_mask(bool conjugate) { return pattern(conjugate); }
  static vec sign_mask_first(bool conjugate) {
    return _mm512_mask_blend_ps(0x0003, pattern(conjugate), pattern(false));
  }

  // Picks complex values (64-bit lanes) of a and b: index j < 8 is a's
  // value j, index 8 + j is b's.
  static vec pick(vec a, vec b, __m512i index) {
    return _mm512_castpd_ps(_mm512_permutex2var_pd(_mm512_castps_pd(a), index, _mm512_castps_pd(b)));
  }

  // The spread-out factors of a stage with `half` < 8, repeated across the
  // vector.
  static butterfly_passes<avx512_ops>::factor repeated(const spread_factors& w, int half) {
    if (half == 1) {
      const __m128d re = _mm_load_sd(reinterpret_cast<const double*>(w.real));
      const __m128d im = _mm_load_sd(reinterpret_cast<const double*>(w.imag));
      return {_mm512_castpd_ps(_mm512_broadcastsd_pd(re)), _mm512_castpd_ps(_mm512_broadcastsd_pd(im))};
    }
    if (half == 2) return {_mm512_broadcast_f32x4(_mm_loadu_ps(w.real)), _mm512_broadcast_f32x4(_mm_loadu_ps(w.imag))};
    const auto four = [](const float* p) {
      return _mm512_castpd_ps(_mm512_broadcast_f64x4(_mm256_castps_pd(_mm256_loadu_ps(p))));
    };
    return {four(w.real), four(w.imag)};
  }

  // Stages 0 to 2 (blocks of 2, 4 and 8) on groups of sixteen values held
  // in two vectors X and Y, rearranged before each stage so that the two
  // values of every butterfly stand in the same lane of two vectors.
  static int first_stages(const stage_twiddles& tw, cfloat* x, int count) {
    using passes = butterfly_passes<avx512_ops>;
    const passes::factor w0 = repeated(tw.spread[0], 1);
    const passes::factor w1 = repeated(tw.spread[1], 2);
    const passes::factor w2 = repeated(tw.spread[2], 4);
    const __m512i evens = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14);
    const __m512i odds = _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15);
    const __m512i low_pairs = _mm512_setr_epi64(0, 8, 2, 10, 4, 12, 6, 14);
    const __m512i high_pairs = _mm512_setr_epi64(1, 9, 3, 11, 5, 13, 7, 15);
    const __m512i low_halves = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
    const __m512i high_halves = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
    const __m512i first_quads = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
    const __m512i second_quads = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
    for (int i = 0; i < count; i += 16) {
      const vec X = load(x + i);
      const vec Y = load(x + i + 8);
      vec a = pick(X, Y, evens);  // X0 X2 X4 X6 Y0 Y2 Y4 Y6
      vec b = pick(X, Y, odds);   // X1 X3 X5 X7 Y1 Y3 Y5 Y7
      passes::butterfly(a, b, w0);
      vec c = pick(a, b, low_pairs);   // X0 X1 X4 X5 Y0 Y1 Y4 Y5
      vec d = pick(a, b, high_pairs);  // X2 X3 X6 X7 Y2 Y3 Y6 Y7
      passes::butterfly(c, d, w1);
      vec e = pick(c, d, low_halves);   // X0 X1 X2 X3 Y0 Y1 Y2 Y3
      vec f = pick(c, d, high_halves);  // X4 X5 X6 X7 Y4 Y5 Y6 Y7
      passes::butterfly(e, f, w2);
      store(x + i, pick(e, f, first_quads));
      store(x + i + 8, pick(e, f, second_quads));
    }
    return 3;
  }
};

// Stages 0 to 3 on a tile of the bit reversal: the row of a tile whose
// values go to low bits j = rev(a) meets, in stage s, the row whose values
// go to j + 2^s, which is row a + 2^(3 - s), under the factor w_m,
// m = j mod 2^s, the same for the whole row.
// Rows read from `rows` (row a at rows + a row_stride), written to `tile`.
constexpr int reversed_row[reversal_tile] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};

using tile_columns = avx512_ops::vec[reversal_tile];

// Eight columns of a tile's rows, from `rows` (row a at rows + a
// row_stride), through stages 0 to 3 in registers.
inline void first_stages_of_columns(tile_columns& row, const cfloat* rows, int row_stride, const stage_twiddles& tw) {
  using passes = butterfly_passes<avx512_ops>;
  static_assert(tile_stages == repeated_stages);
  // Stage 0 meets rows 8 apart under w_0; each pair is read just before
  // its butterfly.
  const float* w0 = tw.repeated;
#pragma GCC unroll 8
  for (int a = 0; a < reversal_tile / 2; ++a) {
    avx512_ops::vec upper = avx512_ops::load(rows + a * row_stride);
    avx512_ops::vec lower = avx512_ops::load(rows + (a + 8) * row_stride);
    passes::butterfly(upper, lower, passes::factor{_mm512_loadu_ps(w0), _mm512_loadu_ps(w0 + 16)});
    row[a] = upper;
    row[a + 8] = lower;
  }
#pragma GCC unroll 4
  for (int s = 1; s < tile_stages; ++s) {
    const int apart = 8 >> s;
#pragma GCC unroll 16
    for (int a = 0; a < reversal_tile; ++a) {
      if (a & apart) continue;
      const int m = reversed_row[a] & ((1 << s) - 1);
      const float* w = tw.repeated + 32 * ((1 << s) - 1 + m);
      passes::butterfly(row[a], row[a + apart], passes::factor{_mm512_loadu_ps(w), _mm512_loadu_ps(w + 16)});
    }
  }
}

void first_stages_of_rows(reversal_tile_values& tile, const cfloat* rows, int row_stride,
                          const stage_twiddles& tw) {
  // Half the columns at a time: the sixteen rows then fit in registers.
  for (int c = 0; c < reversal_tile; c += avx512_ops::lanes) {
    tile_columns row;
    first_stages_of_columns(row, rows + c, row_stride, tw);
#pragma GCC unroll 16
    for (int a = 0; a < reversal_tile; ++a) avx512_ops::store(&tile[a][c], row[a]);
  }
}

void first_stages_on_tile(reversal_tile_values& tile, const void* context) {
  first_stages_of_rows(tile, &tile[0][0], reversal_tile, *static_cast<const stage_twiddles*>(context));
}

void first_stages_loading_tile(reversal_tile_values& tile, const cfloat* first_row, int row_stride,
                               const void* context) {
  first_stages_of_rows(tile, first_row, row_stride, *static_cast<const stage_twiddles*>(context));
}

// Eight rows of eight values become eight columns: v[i][j] <- v[j][i].
// The unpacks pair rows k and k + 1 value by value, so that each 128-bit
// lane holds one column of two rows; two rounds of lane shuffles then
// gather a column's four lanes. No index vectors, and no operand is
// overwritten, unlike a two-table permute. Always inline: called, it
// would pass the eight vectors through memory.
[[gnu::always_inline]] inline void transpose(avx512_ops::vec (&v)[8]) {
  using pair = __m512d;  // eight complex values as 64-bit lanes
  pair pairs[8];
#pragma GCC unroll 4
  for (int k = 0; k < 8; k += 2) {
    const pair upper = _mm512_castps_pd(v[k]);
    const pair lower = _mm512_castps_pd(v[k + 1]);
    pairs[k] = __builtin_shufflevector(upper, lower, 0, 8, 2, 10, 4, 12, 6, 14);      // columns 0 2 4 6
    pairs[k + 1] = __builtin_shufflevector(upper, lower, 1, 9, 3, 11, 5, 13, 7, 15);  // columns 1 3 5 7
  }
  const auto even_lanes = [](pair a, pair b) { return __builtin_shufflevector(a, b, 0, 1, 4, 5, 8, 9, 12, 13); };
  const auto odd_lanes = [](pair a, pair b) { return __builtin_shufflevector(a, b, 2, 3, 6, 7, 10, 11, 14, 15); };
#pragma GCC unroll 2
  for (int x = 0; x < 2; ++x) {
    const pair top_0 = even_lanes(pairs[x], pairs[2 + x]);  // columns x, x + 4 of rows 0 to 3
    const pair top_1 = odd_lanes(pairs[x], pairs[2 + x]);   // columns x + 2, x + 6
    const pair bottom_0 = even_lanes(pairs[4 + x], pairs[6 + x]);
    const pair bottom_1 = odd_lanes(pairs[4 + x], pairs[6 + x]);
    v[x] = _mm512_castpd_ps(even_lanes(top_0, bottom_0));
    v[x + 4] = _mm512_castpd_ps(odd_lanes(top_0, bottom_0));
    v[x + 2] = _mm512_castpd_ps(even_lanes(top_1, bottom_1));
    v[x + 6] = _mm512_castpd_ps(odd_lanes(top_1, bottom_1));
  }
}

// Columns c .. c + 7 of a tile, held in registers, written to their places
// in bit-reversed order: tile[a][c] to first_row[rev(c) row_stride + rev(a)].
inline void store_columns_reversed(const tile_columns& row, int c, cfloat* first_row, int row_stride) {
#pragma GCC unroll 2
  for (int j = 0; j < reversal_tile; j += 8) {
    avx512_ops::vec v[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) v[i] = row[reversed_row[j + i]];
    transpose(v);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) avx512_ops::store(first_row + reversed_row[c + i] * row_stride + j, v[i]);
  }
}

void store_tile_reversed(const reversal_tile_values& tile, cfloat* first_row, int row_stride) {
  for (int c = 0; c < reversal_tile; c += avx512_ops::lanes) {
    tile_columns row;
#pragma GCC unroll 16
    for (int a = 0; a < reversal_tile; ++a) row[a] = avx512_ops::load(&tile[a][c]);
    store_columns_reversed(row, c, first_row, row_stride);
  }
}

// The bit reversal of `values` into `to` with stages 0 to 3 done on the
// way, tile by tile as bit_reverse lays them out: written elsewhere, each
// tile goes from registers straight to its place, with no tile to trade
// places with. The size is a constant of each version, so the sixteen
// rows of a tile are reached by fixed offsets from one pointer.
template <int log2_count>
void reverse_into_with_first_stages(const cfloat* values, cfloat* to, const stage_twiddles& tw) {
  constexpr int tile_log2 = 4;
  static_assert(1 << tile_log2 == reversal_tile);
  constexpr int row_stride = 1 << (log2_count - tile_log2);
  constexpr int middle_bits = log2_count - 2 * tile_log2;
  for (int middle = 0; middle < (1 << middle_bits); ++middle) {
    const cfloat* rows = values + (middle << tile_log2);
    cfloat* first_row = to + (reversed(middle, middle_bits) << tile_log2);
    for (int c = 0; c < reversal_tile; c += avx512_ops::lanes) {
      tile_columns row;
      first_stages_of_columns(row, rows + c, row_stride, tw);
      store_columns_reversed(row, c, first_row, row_stride);
    }
  }
}

// Stages 4 on, from the copy `scratch` into `values`, with the sizes known
// when compiled: every stride is a constant offset. A sweep of four stages
// measured quicker only where its block is the whole array, so that no
// factors are held across blocks and the sixteen values fit in registers:
// stages 6 to 9 of 2^10 and 7 to 10 of 2^11, each in place of a sweep of
// three stages and one of one or two. 2^13 goes as the depth-first
// transform takes it: each half (in the first-level cache) through stage
// 11, then the last stage.
template <int log2_count>
[[gnu::flatten]] void stages_from_scratch(cfloat* values, const cfloat* scratch, const stage_twiddles& tw) {
  using passes = butterfly_passes<avx512_ops>;
  constexpr int count = 1 << log2_count;
  static_assert(tile_stages == 4 && log2_count >= 10 && log2_count <= 13);
  if constexpr (log2_count == 10) {
    passes::radix_stages<2>(values, count, 4, tw, scratch);
    passes::radix_stages<4>(values, count, 6, tw, values);
  } else if constexpr (log2_count == 11) {
    passes::radix_stages<3>(values, count, 4, tw, scratch);
    passes::radix_stages<4>(values, count, 7, tw, values);
  } else if constexpr (log2_count == 12) {
    passes::radix_stages<3>(values, count, 4, tw, scratch);
    passes::radix_stages<3>(values, count, 7, tw, values);
    passes::radix4_stages(values, count, 10, tw);
  } else {
    constexpr int half = count / 2;
    stages_from_scratch<log2_count - 1>(values, scratch, tw);
    stages_from_scratch<log2_count - 1>(values + half, scratch + half, tw);
    passes::radix2_stage(values, count, log2_count - 1, tw);
  }
}

template <int log2_count>
void through_scratch(cfloat* values, const stage_twiddles& tw) {
  // Raw storage: an array of cfloat would be cleared on every call.
  alignas(64) unsigned char storage[sizeof(cfloat) << log2_count];
  cfloat* scratch = reinterpret_cast<cfloat*>(storage);
  reverse_into_with_first_stages<log2_count>(values, scratch, tw);
  stages_from_scratch<log2_count>(values, scratch, tw);
}

}  // namespace

// The tiles are written through the transposition up to 2^12 values,
// where it measured quicker than the reversal's own writing.
constexpr int transposed_store_log2_maximum = 12;

tile_work four1_tile_stages_avx512(const stage_twiddles& tw, int log2_count) {
  const bool transposed = log2_count <= transposed_store_log2_maximum;
  return {first_stages_on_tile, &tw, first_stages_loading_tile, transposed ? store_tile_reversed : nullptr};
}

void four1_stages_avx512(cfloat* values, int log2_count, const stage_twiddles& tw, int done) {
  butterfly_passes<avx512_ops>::transform(values, log2_count, tw, done);
}

void four1_avx512_through_scratch(cfloat* values, int log2_count, const stage_twiddles& tw) {
  static_assert(scratch_log2_minimum == 10 && scratch_log2_maximum == 13);
  switch (log2_count) {
    case 10: return through_scratch<10>(values, tw);
    case 11: return through_scratch<11>(values, tw);
    case 12: return through_scratch<12>(values, tw);
    default: return through_scratch<13>(values, tw);
  }
}

}  // namespace specaid

#pragma GCC pop_options
