#pragma once
// Two doubles handled by one instruction, as every x86-64 processor can: for
// SAHN's loops that pass over many values and act on few of them. A loop
// tests a block of values at once and takes the few that need it one by one.

#include <cstdint>
#include <cstring>

using TLanes = double __attribute__((vector_size(16)));
// A comparison of TLanes: all bits set in a lane where it holds.
using TLaneMask = std::int64_t __attribute__((vector_size(16)));
// Four OTU numbers, and a comparison of them.
using TOtuLanes = std::int32_t __attribute__((vector_size(16)));

inline TLanes LoadLanes(const double* at) {
  TLanes lanes;
  std::memcpy(&lanes, at, sizeof lanes);
  return lanes;
}
inline TOtuLanes LoadOtuLanes(const std::int32_t* at) {
  TOtuLanes lanes;
  std::memcpy(&lanes, at, sizeof lanes);
  return lanes;
}
inline TLanes LanesOf(double x) { return TLanes{x, x}; }
inline TLanes SmallerLanes(TLanes a, TLanes b) { return b < a ? b : a; }
inline double SmallerLane(TLanes a) { return a[1] < a[0] ? a[1] : a[0]; }

inline bool AnyLane(TLaneMask mask) { return (mask[0] | mask[1]) != 0; }
inline bool AllLanes(TLaneMask mask) { return (mask[0] & mask[1]) != 0; }
inline bool AnyLane(TOtuLanes mask) {
  TLaneMask wide;
  std::memcpy(&wide, &mask, sizeof wide);
  return AnyLane(wide);
}
