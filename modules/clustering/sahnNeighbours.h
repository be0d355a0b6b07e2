#pragma once
// The nearest-neighbour bookkeeping of a SAHN clustering with the tie check:
// for every live cluster its smallest value to another cluster, that cluster,
// and whether a second one was found at that value; and the smallest value of
// all, the cluster holding it, and whether another pair ties with it.
//
// The first search takes its values one at a time, and the order in which
// they come decides among equal values; that order is the caller's. A join's
// rules are given here in a form in which no order of taking the values
// matters: where the walk of the active list would decide among equal
// values, the caller passes each cluster's place in that list.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "modules/clustering/sahnClustering.h"
#include "modules/clustering/sahnLanes.h"

// The smallest of values met in any order, its first holder in a given order
// (a rank for each holder, asked for only where values are equal), and
// whether another holds it too. Nobody holds kSahnNoValue.
struct TSahnNearest {
  double value = kSahnNoValue;
  std::int32_t otu = 0;
  bool tied = false;

  // Value v of cluster s; rank(s) gives its place in the deciding order.
  template <class Rank>
  void Take(double v, std::int32_t s, const Rank& rank) {
    if (v < value) {
      *this = {v, s, false};
    } else if (v == value) {
      tied = true;
      if (rank(s) < rank(otu)) otu = s;
    }
  }
  // What another search of other values found.
  template <class Rank>
  void Take(const TSahnNearest& other, const Rank& rank) {
    if (other.otu == 0) return;
    Take(other.value, other.otu, rank);
    if (other.tied && other.value == value) tied = true;
  }
};

// Who has whom as nearest neighbour, and the smallest of the neighbour
// values with the clusters holding it, kept up to date as they change. For
// the methods under which a join brings no cluster nearer to its nearest
// neighbour, these answer what a walk over every cluster would after a
// join: those that lost their neighbour, and the smallest value of the
// others.
class TSahnNearestIndex {
 public:
  // Clusters 1 .. n, none with a neighbour.
  explicit TSahnNearestIndex(std::int32_t n)
      : leaves_(std::bit_ceil(static_cast<std::size_t>(n) + 1)),
        smallest_(2 * leaves_, kNone),
        first_(static_cast<std::size_t>(n) + 1, 0),
        next_(first_.size(), 0),
        previous_(first_.size(), 0),
        to_(first_.size(), 0) {}

  // Cluster k's nearest neighbour is now c, at value v (none: 0 and an
  // infinite value).
  void Set(std::int32_t k, std::int32_t c, double v) {
    Point(k, c);
    std::size_t at = leaves_ + Ix(k);
    smallest_[at] = v;
    for (at /= 2; at >= 1; at /= 2) smallest_[at] = std::min(smallest_[2 * at], smallest_[2 * at + 1]);
  }

  // Adds the clusters whose nearest neighbour is c to out.
  void AddPointingTo(std::int32_t c, std::vector<std::int32_t>& out) const {
    for (std::int32_t k = first_[Ix(c)]; k != 0; k = next_[Ix(k)]) out.push_back(k);
  }

  // The smallest value of all clusters; infinite when none has one.
  double Smallest() const { return smallest_[1]; }
  // Calls take(k), k ascending, for every cluster holding the smallest
  // value; none when no cluster has one.
  template <class Take>
  void ForEachHolder(const Take& take) const {
    if (smallest_[1] < kSahnNoValue) Descend(1, take);
  }

 private:
  static constexpr double kNone = std::numeric_limits<double>::infinity();
  static std::size_t Ix(std::int32_t k) { return static_cast<std::size_t>(k); }

  // k moves from the clusters pointing to its old neighbour to those
  // pointing to c.
  void Point(std::int32_t k, std::int32_t c) {
    const std::size_t at = Ix(k);
    if (to_[at] == c) return;
    if (to_[at] != 0) {
      if (previous_[at] != 0) {
        next_[Ix(previous_[at])] = next_[at];
      } else {
        first_[Ix(to_[at])] = next_[at];
      }
      if (next_[at] != 0) previous_[Ix(next_[at])] = previous_[at];
    }
    to_[at] = c;
    if (c == 0) return;
    previous_[at] = 0;
    next_[at] = first_[Ix(c)];
    if (next_[at] != 0) previous_[Ix(next_[at])] = k;
    first_[Ix(c)] = k;
  }

  template <class Take>
  void Descend(std::size_t at, const Take& take) const {
    if (smallest_[at] != smallest_[1]) return;
    if (at >= leaves_) {
      take(static_cast<std::int32_t>(at - leaves_));
      return;
    }
    Descend(2 * at, take);
    Descend(2 * at + 1, take);
  }

  // A tree of the smallest values: leaf leaves_ + k holds k's value, each
  // node the smaller of its two below.
  std::size_t leaves_;
  std::vector<double> smallest_;
  // By cluster: the first cluster pointing to it; and, for each cluster
  // pointing to another, the next and previous cluster pointing to the same
  // one, and the one it points to (0: none).
  std::vector<std::int32_t> first_;
  std::vector<std::int32_t> next_;
  std::vector<std::int32_t> previous_;
  std::vector<std::int32_t> to_;
};

class TSahnNeighbours {
 public:
  // OTUs 1 .. n; ties within tol count in the first search.
  TSahnNeighbours(std::int32_t n, double tol)
      : tol_(tol),
        nnDist_(Slots(n, kSahnNoValue)),
        nn_(Slots(n, 0)),
        tie_(Slots(n, std::uint8_t{0})),
        lostFloor_(Slots(n, -kGone)) {}

  double nnDist(std::int32_t k) const { return nnDist_[Ix(k)]; }
  std::int32_t nn(std::int32_t k) const { return nn_[Ix(k)]; }
  // The smallest value of all, its cluster, and whether a tie was seen.
  double g() const { return g_; }
  std::int32_t p() const { return p_; }
  bool tieG() const { return tieG_; }

  bool MutualPair(std::int32_t a, std::int32_t b) const { return a == b || (nn_[Ix(a)] == b && nn_[Ix(b)] == a); }

  // --- The first search: row 1, then the other pairs, then the minimum ---

  // The value v between OTU 1 and k, k = 2 .. n in order; the tolerance is
  // tested before "smaller" here.
  void TakeRowOne(std::int32_t k, double v) {
    nnDist_[Ix(k)] = v;
    nn_[Ix(k)] = 1;
    FoldRowOne(k, v);
  }
  // The same for the smallest value of all only.
  void FoldRowOne(std::int32_t k, double v) {
    if (WithinTol(v, g_)) {
      tieG_ = true;
    } else if (v < g_) {
      g_ = v;
      p_ = k;
      tieG_ = false;
    }
  }
  void FinishRowOne() {
    nnDist_[1] = g_;
    nn_[1] = p_;
    tie_[1] = tieG_;
    // A tolerance may keep OTU 1 from taking a value below the smallest so
    // far (it ties instead).
    if (withTolerance()) inexact_ = 1;
  }

  // The value v between r < c, seen from r and then from c.
  void TakeFirst(std::int32_t r, std::int32_t c, double v) {
    TakeFirstFrom(r, c, v);
    TakeFirstFrom(c, r, v);
  }

  // The value v between lo and h, 1 < lo < h, in row h after TakeRowOne.
  // Only a value that is no larger than lo's or h's nearest so far, or one
  // within a tolerance, changes anything.
  void TakeFirstInRow(std::int32_t lo, std::int32_t h, double v) {
    const bool withTolerance = tol_ > 0;
    if (!(v > nnDist_[Ix(lo)]) || withTolerance) TakeFirstFrom(lo, h, v);
    if (!(v > nnDist_[Ix(h)]) || withTolerance) TakeFirstFrom(h, lo, v);
  }
  // OTU k's values as taken by later, a first search of the values that
  // come after those taken here, as if they were taken here in their order.
  // k's nearest neighbour is later's where that is nearer; else the values
  // later took leave it, and tie it when the nearest of them is within the
  // tolerance, as they all lie above it.
  void TakeLater(std::int32_t k, const TSahnNeighbours& later) {
    const std::size_t at = Ix(k);
    if (later.nn_[at] == 0) return;  // it took none
    if (later.nnDist_[at] < nnDist_[at]) {
      nnDist_[at] = later.nnDist_[at];
      nn_[at] = later.nn_[at];
      tie_[at] = later.tie_[at];
    } else if (WithinTol(nnDist_[at], later.nnDist_[at])) {
      tie_[at] = true;
    }
  }

  // Whether a tolerance makes every value of the first search count.
  bool withTolerance() const { return tol_ > 0; }

  // By OTU (entry 0 unused): its smallest value so far, for loops that pass
  // many values by at once.
  const double* nnDists() const { return nnDist_.data(); }

  // Row r's nearest neighbour against the smallest value so far.
  void FoldFirst(std::int32_t r) {
    if (nnDist_[Ix(r)] < g_) {
      g_ = nnDist_[Ix(r)];
      p_ = r;
      tieG_ = false;
    } else if (WithinTol(nnDist_[Ix(r)], g_) && !MutualPair(r, p_)) {
      tieG_ = true;
    }
  }

  // --- A join of i and j into i ---

  // Cluster k (not i or j) with its new value w to i; true when k's nearest
  // neighbour was i or j: k must be searched again, and holds w to i until
  // then. Otherwise i becomes k's nearest neighbour only by a smaller value
  // (it can lie below both old ones for the centroid methods and FLEXI with
  // beta > 0); an equal one leaves the neighbour and the tie flag as they are.
  bool TakeJoined(std::int32_t k, std::int32_t i, std::int32_t j, double w) {
    const std::size_t at = Ix(k);
    const bool lost = nn_[at] == i || nn_[at] == j;
    if (lost) lostFloor_[at] = Floor(k);
    if (lost || w < nnDist_[at]) {
      nnDist_[at] = w;
      nn_[at] = i;
      tie_[at] = false;
    }
    return lost;
  }

  // Cluster k leaves the bookkeeping, for good or until SetNearest: it holds
  // no neighbour, and no value that any minimum would take.
  void Forget(std::int32_t k) {
    nnDist_[Ix(k)] = kGone;
    nn_[Ix(k)] = 0;
    if (index_) index_->Set(k, 0, kGone);
  }

  // Cluster k lost its nearest neighbour in a join: Forget, keeping what
  // LostFloor tells.
  void Lose(std::int32_t k) {
    lostFloor_[Ix(k)] = Floor(k);
    Forget(k);
  }

  // For a cluster that lost its nearest neighbour in the join now made
  // (TakeJoined or Lose): a value that none of its values to the clusters
  // other than the pair joined lies below, its nearest value before the
  // join; -infinity where that may not have been its smallest.
  double LostFloor(std::int32_t k) const { return lostFloor_[Ix(k)]; }

  // From now on, keeps an index of the neighbours as they are and as
  // Forget and SetNearest change them, which alone may change them then.
  void KeepIndex() {
    index_ = std::make_unique<TSahnNearestIndex>(static_cast<std::int32_t>(nn_.size()) - 1);
    for (std::size_t k = 1; k < nn_.size(); ++k) index_->Set(static_cast<std::int32_t>(k), nn_[k], nnDist_[k]);
  }
  const TSahnNearestIndex* index() const { return index_.get(); }

  // TakeJoined for every cluster lo .. hi, given its new value to i in
  // joined (by OTU). i and j must be forgotten; they and the clusters that
  // left hold an infinite value in joined and change nothing. The clusters
  // that lost their neighbour are added to lost in ascending order. Returns
  // the smallest neighbour value of the others. Most clusters change nothing
  // and are passed by four at a time.
  double TakeJoinedRange(std::int32_t i, std::int32_t j, const double* joined, std::int32_t lo, std::int32_t hi,
                         std::vector<std::int32_t>& lost) {
    double kept = kGone;
    const auto takeOne = [&](std::int32_t k) {
      if (TakeJoined(k, i, j, joined[Ix(k)])) {
        lost.push_back(k);
      } else {
        kept = std::min(kept, nnDist_[Ix(k)]);
      }
    };
    TLanes keptLanes = LanesOf(kGone);
    std::int32_t k = lo;
    for (; k + 3 <= hi; k += 4) {
      const TOtuLanes nn = LoadOtuLanes(&nn_[Ix(k)]);
      const TLanes w0 = LoadLanes(joined + k), w1 = LoadLanes(joined + k + 2);
      const TLanes d0 = LoadLanes(&nnDist_[Ix(k)]), d1 = LoadLanes(&nnDist_[Ix(k) + 2]);
      if (AnyLane((nn == i) | (nn == j)) || AnyLane((w0 < d0) | (w1 < d1))) {
        for (std::int32_t s = k; s < k + 4; ++s) takeOne(s);
        continue;
      }
      keptLanes = SmallerLanes(keptLanes, SmallerLanes(d0, d1));
    }
    for (; k <= hi; ++k) takeOne(k);
    return std::min(kept, SmallerLane(keptLanes));
  }

  // The m clusters left, live (in ascending order), take the numbers
  // 1 .. m in that order (newNumber: by old number, the new one); the
  // numbers above m hold no cluster.
  void Renumber(std::span<const std::int32_t> live, std::span<const std::int32_t> newNumber) {
    for (std::size_t at = 0; at < live.size(); ++at) {
      const std::size_t old = Ix(live[at]);
      nnDist_[at + 1] = nnDist_[old];
      nn_[at + 1] = newNumber[Ix(nn_[old])];
      tie_[at + 1] = tie_[old];
    }
    std::fill(nnDist_.begin() + static_cast<std::ptrdiff_t>(live.size()) + 1, nnDist_.end(), kGone);
    std::fill(nn_.begin() + static_cast<std::ptrdiff_t>(live.size()) + 1, nn_.end(), 0);
    std::fill(tie_.begin() + static_cast<std::ptrdiff_t>(live.size()) + 1, tie_.end(), std::uint8_t{0});
    p_ = newNumber[Ix(p_)];
    inexact_ = newNumber[Ix(inexact_)];
    if (index_) KeepIndex();
  }

  // r's nearest neighbour, found among all its values.
  void SetNearest(std::int32_t r, const TSahnNearest& nearest) {
    if (r == inexact_) inexact_ = 0;
    nnDist_[Ix(r)] = nearest.value;
    nn_[Ix(r)] = nearest.otu;
    tie_[Ix(r)] = nearest.tied;
    if (index_) index_->Set(r, nearest.otu, nearest.value);
  }

  // The smallest value of all after a join, from the clusters holding it,
  // the first in the order in which the walk of the active list compares
  // them first (the others in any order): the first holds it, and a tie is
  // seen when that one's neighbour was tied or another is not its mutual
  // pair. None when no cluster but the joined one is left.
  void ChooseSmallest(double g, std::span<const std::int32_t> holders) {
    g_ = g;
    p_ = holders.empty() ? 0 : holders.front();
    tieG_ = p_ != 0 && tie_[Ix(p_)];
    for (std::int32_t k : holders.subspan(holders.empty() ? 0 : 1)) {
      if (!MutualPair(k, p_)) tieG_ = true;
    }
  }

 protected:
  template <class T>
  static std::vector<T> Slots(std::int32_t n, T value) {
    return std::vector<T>(static_cast<std::size_t>(n) + 1, value);
  }
  static std::size_t Ix(std::int32_t k) { return static_cast<std::size_t>(k); }
  bool WithinTol(double a, double b) const { return std::fabs(a - b) <= tol_; }
  // A value that none of k's values to the live clusters lies below: its
  // nearest value, but for the cluster whose nearest value may not be its
  // smallest.
  double Floor(std::int32_t k) const { return k == inexact_ ? -kGone : nnDist_[Ix(k)]; }

  // Value v between a and b, seen from a, in the first search.
  void TakeFirstFrom(std::int32_t a, std::int32_t b, double v) {
    if (nnDist_[Ix(a)] > v) {
      nnDist_[Ix(a)] = v;
      nn_[Ix(a)] = b;
      tie_[Ix(a)] = false;
    } else if (WithinTol(nnDist_[Ix(a)], v) && !MutualPair(a, b)) {
      tie_[Ix(a)] = true;
    }
  }

  static constexpr double kGone = std::numeric_limits<double>::infinity();

  double tol_;
  std::vector<double> nnDist_;
  std::vector<std::int32_t> nn_;
  std::vector<std::uint8_t> tie_;
  std::vector<double> lostFloor_;  // by cluster: see LostFloor
  // The cluster whose nearest value may not be its smallest (0: none), until
  // it is searched again.
  std::int32_t inexact_ = 0;
  double g_ = kSahnNoValue;
  std::int32_t p_ = 0;
  bool tieG_ = false;
  std::unique_ptr<TSahnNearestIndex> index_;
};
