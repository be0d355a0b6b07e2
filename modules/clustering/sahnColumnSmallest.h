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
#include <span>
#include <vector>

#include "modules/clustering/sahnClustering.h"

class TSahnColumnSmallest {
 public:
  static constexpr std::int32_t kHeld = 4;

  // Columns 1 .. n, none known.
  explicit TSahnColumnSmallest(std::int32_t n)
      : headers_(static_cast<std::size_t>(n) + 1), held_(static_cast<std::size_t>(n) + 1) {}

  // Column c is about to be offered whole, value by value (Offer).
  void StartRead(std::int32_t c) { headers_[Ix(c)] = THeader{kNone, kUnbounded, 0, true}; }

  // The value v of s in column c, new or changed (its old one removed
  // first). A value below the floor is held; a full column lets its largest
  // go to make room, and the floor comes down to it.
  void Offer(std::int32_t c, double v, std::int32_t s) {
    THeader& header = headers_[Ix(c)];
    if (!(v < header.floor)) return;
    if (header.count == kHeld) {
      if (!(v < header.largest)) {
        header.floor = v;
        return;
      }
      header.floor = header.largest;
      --header.count;
    }
    Insert(header, held_[Ix(c)], v, s);
  }

  // The values of row h, side by side: those of OTU h in columns 1 .. h - 1.
  void OfferRow(std::int32_t h, std::span<const double> row) {
    THeader* headers = headers_.data();
    for (std::int32_t c = 1; c < h; ++c) {
      const double v = row[Ix(c) - 1];
      if (v < headers[Ix(c)].floor) Offer(c, v, h);
    }
  }

  // The value of s in column c, which was v, has changed or gone.
  void Remove(std::int32_t c, double v, std::int32_t s) {
    THeader& header = headers_[Ix(c)];
    if (v <= header.largest) Erase(header, held_[Ix(c)], s);
  }

  // What is known of column c's smallest value: known when the column was
  // read once and the smallest value held lies below the floor, so that
  // every holder of it is held (a column without values is known too).
  // holders gets the clusters holding it.
  bool Smallest(std::int32_t c, double& value, std::vector<std::int32_t>& holders) const {
    const THeader& header = headers_[Ix(c)];
    const THeld& held = held_[Ix(c)];
    holders.clear();
    value = kSahnNoValue;
    if (!header.known) return false;
    if (header.count == 0) return header.floor == kUnbounded;
    if (!(held.value[0] < header.floor)) return false;
    value = held.value[0];
    for (std::int32_t h = 0; h < header.count && held.value[Ix(h)] == value; ++h) holders.push_back(held.otu[Ix(h)]);
    return true;
  }

 private:
  static constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  static constexpr double kNone = -std::numeric_limits<double>::infinity();

  // What most calls need, kept apart from the values held, so that the
  // headers of all columns stay in the cache.
  struct THeader {
    double largest;  // of the values held; kNone when none is
    double floor;    // every value of the column not held is at least this
    std::int32_t count;
    bool known;  // read once
  };
  struct THeld {  // ascending
    std::array<double, kHeld> value;
    std::array<std::int32_t, kHeld> otu;
  };

  static std::size_t Ix(std::int32_t k) { return static_cast<std::size_t>(k); }

  static void Insert(THeader& header, THeld& held, double v, std::int32_t s) {
    std::int32_t at = header.count++;
    for (; at > 0 && v < held.value[Ix(at) - 1]; --at) {
      held.value[Ix(at)] = held.value[Ix(at) - 1];
      held.otu[Ix(at)] = held.otu[Ix(at) - 1];
    }
    held.value[Ix(at)] = v;
    held.otu[Ix(at)] = s;
    header.largest = held.value[Ix(header.count) - 1];
  }

  static void Erase(THeader& header, THeld& held, std::int32_t s) {
    std::int32_t at = 0;
    while (at < header.count && held.otu[Ix(at)] != s) ++at;
    if (at == header.count) return;
    for (--header.count; at < header.count; ++at) {
      held.value[Ix(at)] = held.value[Ix(at) + 1];
      held.otu[Ix(at)] = held.otu[Ix(at) + 1];
    }
    header.largest = header.count > 0 ? held.value[Ix(header.count) - 1] : kNone;
  }

  std::vector<THeader> headers_;
  std::vector<THeld> held_;
};
