#include "modules/clustering/sahnRowSmallest.h"

#include <algorithm>
#include <cstring>
#include <limits>

// The processor's widest vectors are chosen once, when the program starts:
// a block is read eight values at a time, in one instruction where the
// processor has 512-bit vectors and in two or four where it has narrower
// ones.
__attribute__((target_clones("default", "avx2", "avx512f"))) TSahnRowSmallest SahnRowSmallest(const double* values,
                                                                                              const double* floors,
                                                                                              std::size_t count) {
  using TEight = double __attribute__((vector_size(64)));
  TSahnRowSmallest smallest{std::numeric_limits<double>::infinity(), 0, 0};
  const auto takeBlock = [&](std::size_t block, double blockSmallest) {
    if (blockSmallest < smallest.value) {
      smallest = {blockSmallest, block, 1};
    } else if (blockSmallest == smallest.value) {
      ++smallest.blocksHolding;
    }
  };
  std::size_t at = 0;
  for (; at + kSahnBlock <= count; at += kSahnBlock) {
    TEight block;
    TEight floor;
    std::memcpy(&block, values + at, sizeof block);
    std::memcpy(&floor, floors + at, sizeof floor);
    block = block < floor ? floor : block;
    for (std::size_t k = 8; k < kSahnBlock; k += 8) {
      TEight next;
      std::memcpy(&next, values + at + k, sizeof next);
      std::memcpy(&floor, floors + at + k, sizeof floor);
      next = next < floor ? floor : next;
      block = next < block ? next : block;
    }
    // The smallest of the eight lanes: of halves, quarters, eighths.
    TEight swapped = __builtin_shufflevector(block, block, 4, 5, 6, 7, 0, 1, 2, 3);
    block = swapped < block ? swapped : block;
    swapped = __builtin_shufflevector(block, block, 2, 3, 0, 1, 6, 7, 4, 5);
    block = swapped < block ? swapped : block;
    swapped = __builtin_shufflevector(block, block, 1, 0, 3, 2, 5, 4, 7, 6);
    block = swapped < block ? swapped : block;
    takeBlock(at / kSahnBlock, block[0]);
  }
  if (at < count) {
    double blockSmallest = std::numeric_limits<double>::infinity();
    for (std::size_t k = at; k < count; ++k) blockSmallest = std::min(blockSmallest, std::max(values[k], floors[k]));
    takeBlock(at / kSahnBlock, blockSmallest);
  }
  return smallest;
}
