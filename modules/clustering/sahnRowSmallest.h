#pragma once
// The smallest of a run of values side by side, and where it lies: the
// search for a cluster's nearest neighbour along its rows.

#include <cstddef>

// The values are read in blocks of kSahnBlock; a search remembers the
// smallest value of each block, so that finding where the smallest of all
// lies reads only the blocks holding it.
inline constexpr std::size_t kSahnBlock = 32;

// How many blocks count values make (the last may be shorter).
constexpr std::size_t SahnBlocksOf(std::size_t count) { return (count + kSahnBlock - 1) / kSahnBlock; }

// The smallest of values[0 .. count - 1], each taken as the larger of it and
// floors[k] (-infinity to take the value, +infinity to pass it by);
// +infinity when count is 0. The smallest of each block goes to
// blocks[0 .. SahnBlocksOf(count) - 1]. Values are numbers. Uses the widest
// vector instructions the processor has.
double SahnSmallestByBlocks(const double* values, const double* floors, std::size_t count, double* blocks);
