#pragma once
// The smallest values of each cluster's column in SAHN's working matrix. The
// matrix is a packed lower triangle: a cluster's values to clusters with
// higher numbers lie a row apart each, at a cache miss apiece once the
// triangle outgrows the cache. A join changes at most two values of a
// column, so the few smallest can be kept up to date on the way, and finding
// a cluster's nearest neighbour again reads its column only when those are
// used up.

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "modules/clustering/sahnClustering.h"

class TSahnColumnSmallest {
 public:
  static constexpr std::int32_t kHeld = 16;

  // Columns 1 .. n, none known.
  explicit TSahnColumnSmallest(std::int32_t n) : columns_(static_cast<std::size_t>(n) + 1) {}

  // Column c is about to be offered whole, value by value (Offer).
  void StartRead(std::int32_t c) {
    TColumn& column = columns_[Ix(c)];
    column.count = 0;
    column.floor = kUnbounded;
    column.known = true;
  }

  // The value v of s in column c, new or changed (its old one removed
  // first). A value below the floor is held; a full column lets its largest
  // go to make room, and the floor comes down to it.
  void Offer(std::int32_t c, double v, std::int32_t s) {
    TColumn& column = columns_[Ix(c)];
    if (!(v < column.floor)) return;
    if (column.count == kHeld) {
      if (!(v < column.Largest())) {
        column.floor = v;
        return;
      }
      column.floor = column.Largest();
      --column.count;
    }
    column.Insert(v, s);
  }

  // The value of s in column c, which was v, has changed or gone.
  void Remove(std::int32_t c, double v, std::int32_t s) {
    TColumn& column = columns_[Ix(c)];
    if (column.count > 0 && v <= column.Largest()) column.Erase(s);
  }

  // What is known of column c's smallest value: known when the column was
  // read since it last lost every value held and the smallest held lies
  // below the floor, so that every holder of it is held (a column read empty
  // is known too). holders gets the clusters holding it.
  bool Smallest(std::int32_t c, double& value, std::vector<std::int32_t>& holders) const {
    const TColumn& column = columns_[Ix(c)];
    holders.clear();
    value = kSahnNoValue;
    if (!column.known) return false;
    if (column.count == 0) return column.floor == kUnbounded;
    if (!(column.value[0] < column.floor)) return false;
    value = column.value[0];
    for (std::int32_t h = 0; h < column.count && column.value[Ix(h)] == value; ++h)
      holders.push_back(column.otu[Ix(h)]);
    return true;
  }

 private:
  static constexpr double kUnbounded = std::numeric_limits<double>::infinity();

  // Every value of the column not held is at least floor.
  struct TColumn {
    std::array<double, kHeld> value;  // ascending
    std::array<std::int32_t, kHeld> otu;
    double floor = kUnbounded;
    std::int32_t count = 0;
    bool known = false;

    double Largest() const { return value[Ix(count) - 1]; }

    void Insert(double v, std::int32_t s) {
      std::int32_t at = count++;
      for (; at > 0 && v < value[Ix(at) - 1]; --at) {
        value[Ix(at)] = value[Ix(at) - 1];
        otu[Ix(at)] = otu[Ix(at) - 1];
      }
      value[Ix(at)] = v;
      otu[Ix(at)] = s;
    }

    // Once every value held is gone, nothing is known of the others.
    void Erase(std::int32_t s) {
      std::int32_t at = 0;
      while (at < count && otu[Ix(at)] != s) ++at;
      if (at == count) return;
      for (--count; at < count; ++at) {
        value[Ix(at)] = value[Ix(at) + 1];
        otu[Ix(at)] = otu[Ix(at) + 1];
      }
      if (count == 0) known = false;
    }
  };

  static std::size_t Ix(std::int32_t k) { return static_cast<std::size_t>(k); }

  std::vector<TColumn> columns_;
};
