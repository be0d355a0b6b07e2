#pragma once
// The smallest values of each cluster's column in SAHN's working matrix. The
// matrix is a packed lower triangle: a cluster's values to clusters with
// higher numbers lie a row apart each, at a cache miss apiece once the
// triangle outgrows the cache. A join changes at most two values of a
// column, so the few smallest can be kept up to date on the way, and finding
// a cluster's nearest neighbour again reads its column only when those are
// used up.
//
// A join changes every value of one cluster and takes another away: rather
// than look for them in every column, the values held for those clusters are
// marked old at once (Changed), and a column lets its old values go the next
// time it is asked for its smallest or takes a value in.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "modules/clustering/sahnClustering.h"

class TSahnColumnPart;

class TSahnColumnSmallest {
 public:
  static constexpr std::int32_t kHeld = 3;

  // Columns 1 .. n, none known.
  explicit TSahnColumnSmallest(std::int32_t n)
      : floor_(Ix(n) + 1, kUnbounded), largest_(Ix(n) + 1, kNone), counts_(Ix(n) + 1), held_(Ix(n) + 1) {}

  // Column c is about to be offered whole, value by value (Offer).
  void StartRead(std::int32_t c) {
    floor_[Ix(c)] = kUnbounded;
    largest_[Ix(c)] = kNone;
    counts_[Ix(c)] = TCount{0, true};
  }

  // The value v of s in column c, new or changed (s's old values marked by
  // Changed first). A value below the floor is held; a full column lets its
  // old values go, or else its largest, to make room, and the floor comes
  // down to that largest. Kept inline in the loops that offer every value
  // they pass, where a call costs much.
  [[gnu::always_inline]] void Offer(std::int32_t c, double v, std::int32_t s) {
    double& floor = floor_[Ix(c)];
    if (!(v < floor)) return;
    double& largest = largest_[Ix(c)];
    TCount& count = counts_[Ix(c)];
    if (count.held == kHeld) LetOldGo(c);
    if (count.held == kHeld) {
      if (!(v < largest)) {
        floor = v;
        return;
      }
      floor = largest;
      --count.held;
    }
    Insert(c, v, s);
  }

  // Takes the values of a part of column c offered to part since its Start,
  // as offering them here would. A column read in parts, each after the one
  // before it, comes out as if read whole, value by value.
  void Merge(std::int32_t c, const TSahnColumnPart& part);
  // The same for the values offered to column from of later.
  void Merge(std::int32_t c, const TSahnColumnSmallest& later, std::int32_t from) {
    const THeld& held = later.held_[Ix(from)];
    for (std::int32_t h = 0; h < later.counts_[Ix(from)].held; ++h) Offer(c, held.value[Ix(h)], held.otu[Ix(h)]);
    floor_[Ix(c)] = std::min(floor_[Ix(c)], later.floor_[Ix(from)]);
  }

  // Every value of s (one of clusters 1 .. n), in any column, has changed
  // or gone: those held are old. s's new values are offered anew.
  void Changed(std::int32_t s) {
    if (version_.empty()) version_.assign(floor_.size(), 0);
    version_[Ix(s)] = ++clock_;
  }

  // By column (entry 0 unused): every value of the column not held is at
  // least its floor. Offer passes by a value that is not below it.
  const double* floors() const { return floor_.data(); }

  // What is known of column c's smallest value: known when the column was
  // read once and the smallest value held lies below the floor, so that
  // every holder of it is held (a column without values is known too).
  // holders gets the clusters holding it.
  bool Smallest(std::int32_t c, double& value, std::vector<std::int32_t>& holders) {
    LetOldGo(c);
    const TCount& count = counts_[Ix(c)];
    const THeld& held = held_[Ix(c)];
    holders.clear();
    value = kSahnNoValue;
    if (!count.known) return false;
    if (count.held == 0) return floor_[Ix(c)] == kUnbounded;
    if (!(held.value[0] < floor_[Ix(c)])) return false;
    value = held.value[0];
    for (std::int32_t h = 0; h < count.held && held.value[Ix(h)] == value; ++h) holders.push_back(held.otu[Ix(h)]);
    return true;
  }

 private:
  static constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  static constexpr double kNone = -std::numeric_limits<double>::infinity();

  struct TCount {
    std::int32_t held;
    bool known;  // read once
  };
  struct THeld {  // ascending
    std::array<double, kHeld> value;
    std::array<std::int32_t, kHeld> otu;
    std::array<std::uint32_t, kHeld> version;  // of the otu's values when taken in
  };

  static std::size_t Ix(std::int32_t k) { return static_cast<std::size_t>(k); }

  void Insert(std::int32_t c, double v, std::int32_t s) {
    THeld& held = held_[Ix(c)];
    std::int32_t at = counts_[Ix(c)].held++;
    for (; at > 0 && v < held.value[Ix(at) - 1]; --at) {
      held.value[Ix(at)] = held.value[Ix(at) - 1];
      held.otu[Ix(at)] = held.otu[Ix(at) - 1];
      held.version[Ix(at)] = held.version[Ix(at) - 1];
    }
    held.value[Ix(at)] = v;
    held.otu[Ix(at)] = s;
    held.version[Ix(at)] = version_.empty() ? 0 : version_[Ix(s)];
    largest_[Ix(c)] = held.value[Ix(counts_[Ix(c)].held) - 1];
  }

  // Column c lets the old values it holds go, keeping the others in order.
  void LetOldGo(std::int32_t c) {
    if (clock_ == 0) return;  // nothing has changed yet
    THeld& held = held_[Ix(c)];
    std::int32_t& count = counts_[Ix(c)].held;
    std::int32_t kept = 0;
    for (std::int32_t at = 0; at < count; ++at) {
      if (held.version[Ix(at)] != version_[Ix(held.otu[Ix(at)])]) continue;
      held.value[Ix(kept)] = held.value[Ix(at)];
      held.otu[Ix(kept)] = held.otu[Ix(at)];
      held.version[Ix(kept)] = held.version[Ix(at)];
      ++kept;
    }
    if (kept == count) return;
    count = kept;
    largest_[Ix(c)] = count > 0 ? held.value[Ix(count) - 1] : kNone;
  }

  // By column; what most calls read lies in arrays of its own, side by side.
  std::vector<double> floor_;    // every value of the column not held is at least this
  std::vector<double> largest_;  // of the values held; kNone when none is
  std::vector<TCount> counts_;
  std::vector<THeld> held_;
  // By cluster: the version of its values (none until one changes), and
  // the last version given.
  std::vector<std::uint32_t> version_;
  std::uint32_t clock_ = 0;
};

// The smallest values of a part of one column, read apart from the rest (on
// another thread) and then merged into the column.
class TSahnColumnPart {
 public:
  void Start() { values_.StartRead(1); }
  void Offer(double v, std::int32_t s) { values_.Offer(1, v, s); }
  // Offer passes by a value that is not below it.
  double floor() const { return values_.floors()[1]; }

 private:
  friend class TSahnColumnSmallest;
  TSahnColumnSmallest values_{1};  // in column 1
};

// The part's held values hold every value of its part below the part's
// floor, in the order a whole reading would hold them; those it let go
// only lower the floor.
inline void TSahnColumnSmallest::Merge(std::int32_t c, const TSahnColumnPart& part) { Merge(c, part.values_, 1); }
