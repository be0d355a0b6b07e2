/*
 * Finds, in a row of values each raised to its own floor, the smallest value, the first block of
 * kSahnBlock values holding it, and how many blocks hold it. The same loop is compiled for vectors
 * of two, four and eight doubles. SahnRowSmallest picks the widest one the processor supports on
 * its first call and keeps it, while SahnRowSmallestInWidth runs whichever width it is given.
 */
#include "modules/clustering/sahnRowSmallest.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

template <int Lanes>
struct TVectorOf;
template <>
struct TVectorOf<2> {
  using TType = double __attribute__((vector_size(16)));
};
template <>
struct TVectorOf<4> {
  using TType = double __attribute__((vector_size(32)));
};
template <>
struct TVectorOf<8> {
  using TType = double __attribute__((vector_size(64)));
};

// A block is read Lanes values at a time, as wide as the processor's vectors
// allow; compiled once for each width, inlined into the versions below.
template <int Lanes>
[[gnu::always_inline]] inline TSahnRowSmallest Smallest(const double* values, const double* floors, std::size_t count) {
  using TLanesOf = typename TVectorOf<Lanes>::TType;
  // With count 0 the result stays infinite with blocksHolding 0; if every value is infinite, block
  // stays 0 and blocksHolding counts every block.
  TSahnRowSmallest smallest{std::numeric_limits<double>::infinity(), 0, 0};
  const auto takeBlock = [&](std::size_t block, double blockSmallest) {
    // Only a strictly smaller value moves the block, so among equal blocks the first in row order
    // is kept and later ones only add to the count.
    if (blockSmallest < smallest.value) {
      smallest = {blockSmallest, block, 1};
    } else if (blockSmallest == smallest.value) {
      ++smallest.blocksHolding;
    }
  };
  std::size_t at = 0;
  for (; at + kSahnBlock <= count; at += kSahnBlock) {
    TLanesOf block;
    TLanesOf floor;
    std::memcpy(&block, values + at, sizeof block);
    std::memcpy(&floor, floors + at, sizeof floor);
    // Each lane becomes max(value, floor), the same as std::max in the tail loop, before any
    // comparison between values.
    block = block < floor ? floor : block;
    for (std::size_t k = Lanes; k < kSahnBlock; k += Lanes) {
      TLanesOf next;
      std::memcpy(&next, values + at + k, sizeof next);
      std::memcpy(&floor, floors + at + k, sizeof floor);
      next = next < floor ? floor : next;
      block = next < block ? next : block;
    }
    // The smallest of the lanes: of halves, then quarters, down to two.
    if constexpr (Lanes == 8) {
      // After the halves step, lane 0 holds min(l0, l4), lane 1 min(l1, l5), and so on; the
      // quarters step folds lanes 2 and 3 into 0 and 1, so lanes 0 and 1 together cover all eight.
      const TLanesOf swapped = __builtin_shufflevector(block, block, 4, 5, 6, 7, 0, 1, 2, 3);
      block = swapped < block ? swapped : block;
      const TLanesOf quarters = __builtin_shufflevector(block, block, 2, 3, 0, 1, 6, 7, 4, 5);
      block = quarters < block ? quarters : block;
    } else if constexpr (Lanes == 4) {
      const TLanesOf swapped = __builtin_shufflevector(block, block, 2, 3, 0, 1);
      block = swapped < block ? swapped : block;
    }
    takeBlock(at / kSahnBlock, std::min(block[0], block[1]));
  }
  // A tail shorter than a block is taken one value at a time and counted as one more block,
  // numbered at/kSahnBlock.
  if (at < count) {
    double blockSmallest = std::numeric_limits<double>::infinity();
    for (std::size_t k = at; k < count; ++k) blockSmallest = std::min(blockSmallest, std::max(values[k], floors[k]));
    takeBlock(at / kSahnBlock, blockSmallest);
  }
  return smallest;
}

TSahnRowSmallest SmallestInTwos(const double* values, const double* floors, std::size_t count) {
  return Smallest<2>(values, floors, count);
}
// The target attribute allows AVX2 instructions in this function only, so it must run only where
// SahnRowSmallestWidths reports width 4.
[[gnu::target("avx2")]] TSahnRowSmallest SmallestInFours(const double* values, const double* floors,
                                                         std::size_t count) {
  return Smallest<4>(values, floors, count);
}
[[gnu::target("avx512f")]] TSahnRowSmallest SmallestInEights(const double* values, const double* floors,
                                                             std::size_t count) {
  return Smallest<8>(values, floors, count);
}

using TSmallest = TSahnRowSmallest (*)(const double*, const double*, std::size_t);

TSmallest SmallestForThisProcessor() {
  const std::vector<std::int32_t> widths = SahnRowSmallestWidths();
  // The widths are pushed in ascending order, so back() is the widest one supported.
  switch (widths.back()) {
    case 8: return SmallestInEights;
    case 4: return SmallestInFours;
    default: return SmallestInTwos;
  }
}

}  // namespace

// The version is chosen at the first search (not by the loader, before the
// program's own start, which tools that watch the program's threads cannot
// follow).
TSahnRowSmallest SahnRowSmallest(const double* values, const double* floors, std::size_t count) {
  // A function-local static is initialised once, even with concurrent first calls, so the
  // processor check runs only on the first search.
  static const TSmallest smallest = SmallestForThisProcessor();
  return smallest(values, floors, count);
}

std::vector<std::int32_t> SahnRowSmallestWidths() {
  __builtin_cpu_init();
  std::vector<std::int32_t> widths{2};
  if (__builtin_cpu_supports("avx2")) widths.push_back(4);
  if (__builtin_cpu_supports("avx512f")) widths.push_back(8);
  return widths;
}

// Any width other than 4 or 8 runs the two-lane version, and the width passed must be one the
// processor supports.
TSahnRowSmallest SahnRowSmallestInWidth(std::int32_t width, const double* values, const double* floors,
                                        std::size_t count) {
  switch (width) {
    case 8: return SmallestInEights(values, floors, count);
    case 4: return SmallestInFours(values, floors, count);
    default: return SmallestInTwos(values, floors, count);
  }
}
