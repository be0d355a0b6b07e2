#pragma once
// The smallest of a run of values side by side, and where it lies: the
// search for a cluster's nearest neighbour along its rows.

#include <cstddef>
#include <cstdint>
#include <vector>

// The values are read in blocks of kSahnBlock; a search tells in which
// blocks the smallest of all lies, so that finding its holders reads only
// those.
inline constexpr std::size_t kSahnBlock = 32;

struct TSahnRowSmallest {
  double value;               // +infinity when there is none
  std::size_t firstBlock;     // the first block holding it
  std::size_t blocksHolding;  // how many blocks hold it
};

// The smallest of values[0 .. count - 1], each taken as the larger of it and
// floors[k] (-infinity to take the value, +infinity to pass it by). Values
// are numbers. Uses the widest vector instructions the processor has.
TSahnRowSmallest SahnRowSmallest(const double* values, const double* floors, std::size_t count);

// The widths, in values, that this processor's vectors give the search: 2,
// and 4 and 8 where it has them, the widest last; SahnRowSmallest uses the
// widest. For tests: the search in one of those widths.
std::vector<std::int32_t> SahnRowSmallestWidths();
TSahnRowSmallest SahnRowSmallestInWidth(std::int32_t width, const double* values, const double* floors,
                                        std::size_t count);
