// One SAHN clustering with the tie check.
//
// The joins, levels and tie flag are those of the plain algorithm, which
// walks the live clusters in the order of the active list; this one reads the
// packed triangle in memory order wherever it can and keeps the walk's order
// only where it decides among equal values, by each cluster's place in the
// list:
// - The first search visits the pairs row by row. Each cluster still meets
//   its values in the plain order, so its nearest neighbour and tie flag come
//   out the same; the smallest value of all is found afterwards.
// - A join computes the new values in memory order, one loop per method, and
//   then settles each cluster; only the clusters whose nearest neighbour was
//   one of the pair are searched again, mostly from the smallest values kept
//   for each column.

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "matrix/Constu.h"
#include "modules/clustering/sahnClustering.h"
#include "modules/clustering/sahnColumnSmallest.h"
#include "modules/clustering/sahnNeighbours.h"
#include "rtl/Convert.h"
#include "rtl/Format.h"
#include "shell/Progress.h"

TSahnChains::TSahnChains(std::int32_t n)
    : next_(static_cast<std::size_t>(n) + 1, 0),
      level_(static_cast<std::size_t>(n) + 1, 0.0),
      last_(static_cast<std::size_t>(n) + 1),
      size_(static_cast<std::size_t>(n) + 1, 1) {
  for (std::size_t k = 0; k < last_.size(); ++k) last_[k] = static_cast<std::int32_t>(k);
}

double TSahnChains::Join(std::int32_t lo, std::int32_t hi, double v, bool centroid) {
  const auto at = [](std::int32_t k) { return static_cast<std::size_t>(k); };
  if (centroid) {
    for (std::int32_t head : {lo, hi}) {
      for (std::int32_t k = head; next_[at(k)] != 0; k = next_[at(k)]) v = std::max(v, level_[at(k)]);
    }
  }
  level_[at(last_[at(lo)])] = v;
  next_[at(last_[at(lo)])] = hi;
  last_[at(lo)] = last_[at(hi)];
  size_[at(lo)] += size_[at(hi)];
  return v;
}

TSahnDendrogram TSahnChains::Dendrogram() const {
  TSahnDendrogram tree;
  const std::size_t n = next_.size() - 1;
  tree.order.reserve(n);
  tree.levels.reserve(n);
  for (std::size_t k = n > 0 ? 1 : 0; k != 0; k = static_cast<std::size_t>(next_[k])) {
    tree.order.push_back(static_cast<std::int32_t>(k));
    if (next_[k] != 0) tree.levels.push_back(level_[k]);
  }
  return tree;
}

void SahnRefuseGrownValues() {
  throw E_Morvapc(
      "The cluster values grew out of range (to 9e200 or more, or no number);\n"
      "SAHN cannot go on with this matrix and method.");
}

void SahnRefuseValue(double v, std::int32_t row, std::int32_t column) {
  throw E_Morvapc(
      rtl::Format("SAHN cannot cluster the value %s at row %d, column %d:\n"
                  "values must be numbers below 9e200 in size.",
                  rtl::FloatToStrGeneral(v, 15), row, column));
}

void SahnCheckValues(const Sym_mx& d) {
  for (std::int32_t i = 2; i <= d.n(); ++i) {
    for (std::int32_t j = 1; j < i; ++j) {
      const double v = d.getxij(i, j);
      if (!(std::fabs(v) < kSahnNoValue)) SahnRefuseValue(v, i, j);
    }
  }
}

namespace {

// The clusters holding the smallest of the values met, in the order met.
class TSahnHolders {
 public:
  double value() const { return value_; }
  std::span<std::int32_t> otus() { return otus_; }

  void Clear() {
    value_ = kSahnNoValue;
    otus_.clear();
  }
  void Take(double v, std::int32_t k) {
    if (v < value_) {
      value_ = v;
      otus_.clear();
      otus_.push_back(k);
    } else if (v == value_) {
      otus_.push_back(k);
    }
  }

 private:
  double value_ = kSahnNoValue;
  std::vector<std::int32_t> otus_;
};

// The state of one clustering. Vectors are indexed by OTU number 1 .. n
// (entry 0 is unused); a cluster is named by the OTU heading its chain of
// members, and its values are those of that OTU's row and column.
//
// A cluster whose nearest neighbour was joined must find its nearest again:
// it reads its row, side by side in memory (a cluster that has left the
// clustering holds an infinite value there), and takes its column's smallest
// values from those kept for it, reading the column only when they are used
// up.
class TSahnClustering {
 public:
  TSahnClustering(Sym_mx& d, const TSahnOptions& options)
      : d_(d),
        options_(options),
        info_(SahnMethodInfo(options.method)),
        n_(d.n()),
        chains_(n_),
        neighbours_(n_, options.tol),
        place_(Slots(std::int32_t{0})),
        columns_(n_),
        joined_(Ix(n_)),
        oldToI_(Ix(n_)),
        oldToJ_(Ix(n_)) {
    active_.reserve(static_cast<std::size_t>(n_));
    for (std::int32_t k = 1; k <= n_; ++k) {
      place_[Ix(k)] = static_cast<std::int32_t>(active_.size());
      active_.push_back(k);
    }
    ascending_ = active_;
  }

  TSahnDendrogram Run(bool& tie) {
    FirstSearch();
    tie = false;
    while (active_.size() > 1) {
      const auto m = static_cast<double>(active_.size());
      Progress("Clustering", static_cast<std::int32_t>(rtl::Round((1 - m / n_) * 100)));
      tie = tie || neighbours_.tieG();
      Join();
    }
    return chains_.Dendrogram();
  }

 private:
  static constexpr double kGone = std::numeric_limits<double>::infinity();
  // How many clusters ahead a walk down a column asks for the cells it will
  // read, a row apart each: far enough for the fetches to overlap.
  static constexpr std::ptrdiff_t kAhead = 16;

  template <class T>
  std::vector<T> Slots(T value) const {
    return std::vector<T>(static_cast<std::size_t>(n_) + 1, value);
  }
  static std::size_t Ix(std::int32_t k) { return static_cast<std::size_t>(k); }
  using TAt = std::vector<std::int32_t>::const_iterator;

  // The value between k and a cluster c with a smaller number: in k's row.
  double& Cell(std::int32_t k, std::int32_t c) { return d_.Row(k)[Ix(c) - 1]; }

  // --- The first search ---

  // The nearest neighbour of every OTU and the smallest value of all; ties
  // within the tolerance. The pairs are visited row by row, each row checked
  // before it is taken in. Every OTU meets its values in the same order as
  // in the walk by columns that row 1 starts (its value to OTU 1 first, then
  // to the others by number), so only the smallest value of all, which that
  // walk updates after each of its rows, is folded afterwards.
  void FirstSearch() {
    for (std::int32_t k = 1; k <= n_; ++k) columns_.StartRead(k);
    for (std::int32_t h = 2; h <= n_; ++h) {
      const std::span<const double> row = d_.Row(h).first(Ix(h) - 1);
      CheckRow(h, row);
      neighbours_.TakeFirstRow(h, row);
      columns_.OfferRow(h, row);
    }
    neighbours_.FinishRowOne();
    // The walk by columns meets a row's minimum with the neighbours as they
    // are after that row. Those of rows 2 .. r are final by then; so is the
    // neighbour of the OTU p picked in row 1, as far as it matters: it can
    // only have become r through a value below g, and then r takes over g.
    for (std::int32_t r = 2; r < n_; ++r) neighbours_.FoldFirst(r);
  }

  // Raises E_Morvapc for the first value of row h that is no number below
  // 9e200 in size.
  static void CheckRow(std::int32_t h, std::span<const double> row) {
    bool inRange = true;
    for (double v : row) inRange &= std::fabs(v) < kSahnNoValue;
    if (inRange) return;
    const auto bad = std::find_if(row.begin(), row.end(), [](double v) { return !(std::fabs(v) < kSahnNoValue); });
    SahnRefuseValue(*bad, h, static_cast<std::int32_t>(bad - row.begin()) + 1);
  }

  // --- A join ---

  // Joins the pair holding the smallest value into the smaller of the two.
  // One pass over the live clusters computes their values to the joined
  // cluster, another settles every cluster whose neighbour is still live and
  // keeps the columns' smallest values up to date; those that lost their
  // neighbour are searched again once j has left the active list.
  void Join() {
    const std::int32_t p = neighbours_.p();
    if (!(neighbours_.g() < kSahnNoValue) || p == 0) SahnRefuseGrownValues();
    const std::int32_t i = std::min(p, neighbours_.nn(p));
    const std::int32_t j = std::max(p, neighbours_.nn(p));
    const std::int32_t ni = chains_.size(i);
    const std::int32_t nj = chains_.size(j);
    const double v = chains_.Join(i, j, neighbours_.g(), info_.centroid);
    const TSahnUpdate update(options_, v, ni, nj);

    const auto atI = std::lower_bound(ascending_.begin(), ascending_.end(), i);
    const auto atJ = std::lower_bound(atI, ascending_.end(), j);
    ComputeJoined(i, j, update, atI, atJ);

    TSahnNearest nearestToI;
    const auto byPlace = [this](std::int32_t s) { return place_[Ix(s)]; };
    kept_.Clear();
    lost_.clear();
    columns_.StartRead(i);
    // Settles k, at place a of ascending_, with its new value to i.
    const auto settle = [&](std::size_t a) __attribute__((always_inline)) {
      const std::int32_t k = ascending_[a];
      const double w = joined_[a];
      if (!(std::fabs(w) < kSahnNoValue)) [[unlikely]]
        SahnRefuseGrownValues();
      nearestToI.Take(w, k, byPlace);
      if (neighbours_.TakeJoined(k, i, j, w)) {
        lost_.push_back(k);
      } else {
        kept_.Take(neighbours_.nnDist(k), k);
      }
    };
    const auto placeOfI = static_cast<std::size_t>(atI - ascending_.begin());
    const auto placeOfJ = static_cast<std::size_t>(atJ - ascending_.begin());
    for (std::size_t a = 0; a < placeOfI; ++a) {  // the values to i and j lie in k's column
      const std::int32_t k = ascending_[a];
      columns_.Remove(k, oldToI_[a], i);
      columns_.Remove(k, oldToJ_[a], j);
      columns_.Offer(k, joined_[a], i);
      settle(a);
    }
    for (std::size_t a = placeOfI + 1; a < placeOfJ; ++a) {  // the value to j lies in k's column
      const std::int32_t k = ascending_[a];
      columns_.Remove(k, oldToJ_[a], j);
      columns_.Offer(i, joined_[a], k);
      settle(a);
    }
    for (std::size_t a = placeOfJ + 1; a < ascending_.size(); ++a) {
      columns_.Offer(i, joined_[a], ascending_[a]);
      settle(a);
    }
    neighbours_.SetNearest(i, nearestToI);
    // The walk of the active list compares the clusters that kept their
    // neighbour first, then those searched again, each in list order.
    ByPlace(kept_.otus());
    ByPlace(lost_);
    Leave(j);
    searched_.Clear();
    for (std::int32_t r : lost_) {
      neighbours_.SetNearest(r, NearestOf(r, i));
      searched_.Take(neighbours_.nnDist(r), r);
    }
    ChooseSmallest();
    // Every live cluster's value now includes its value to i, so the smallest
    // of them is also the smallest of i's: i needs no comparison of its own.
  }

  // The value of every live cluster k but i and j to the cluster made by
  // joining them, stored as the value of k and i and, by k's place in
  // ascending_, in joined_; the old values of k to i and j below j in
  // oldToI_ and oldToJ_; the value of k and j marked gone where it lies in
  // k's row. One loop for each way the cells of k and i and of k
  // and j lie, reading the cells a row apart some way ahead.
  void ComputeJoined(std::int32_t i, std::int32_t j, const TSahnUpdate& update, TAt atI, TAt atJ) {
    switch (update.method()) {
      case TSahnMethod::Complete: return ComputeJoinedBy<TSahnMethod::Complete>(i, j, update, atI, atJ);
      case TSahnMethod::Flexi: return ComputeJoinedBy<TSahnMethod::Flexi>(i, j, update, atI, atJ);
      case TSahnMethod::Single: return ComputeJoinedBy<TSahnMethod::Single>(i, j, update, atI, atJ);
      case TSahnMethod::Upgma: return ComputeJoinedBy<TSahnMethod::Upgma>(i, j, update, atI, atJ);
      case TSahnMethod::Upgmc: return ComputeJoinedBy<TSahnMethod::Upgmc>(i, j, update, atI, atJ);
      case TSahnMethod::Wpgma: return ComputeJoinedBy<TSahnMethod::Wpgma>(i, j, update, atI, atJ);
      case TSahnMethod::Wpgmc: return ComputeJoinedBy<TSahnMethod::Wpgmc>(i, j, update, atI, atJ);
      case TSahnMethod::Wpgms: return ComputeJoinedBy<TSahnMethod::Wpgms>(i, j, update, atI, atJ);
    }
  }

  template <TSahnMethod M>
  void ComputeJoinedBy(std::int32_t i, std::int32_t j, const TSahnUpdate& update, TAt atI, TAt atJ) {
    const std::span<double> rowI = d_.Row(i);
    const std::span<const double> rowJ = d_.Row(j);
    const auto begin = ascending_.cbegin();
    const auto end = ascending_.cend();
    for (auto at = begin; at != atI; ++at) {
      const auto a = static_cast<std::size_t>(at - begin);
      double& toI = rowI[Ix(*at) - 1];
      oldToI_[a] = toI;
      oldToJ_[a] = rowJ[Ix(*at) - 1];
      toI = joined_[a] = update.Of<M>(toI, oldToJ_[a]);
    }
    for (auto at = atI + 1; at < atJ; ++at) {
      if (atJ - at > kAhead) __builtin_prefetch(&Cell(at[kAhead], i));
      const auto a = static_cast<std::size_t>(at - begin);
      double& toI = Cell(*at, i);
      oldToJ_[a] = rowJ[Ix(*at) - 1];
      toI = joined_[a] = update.Of<M>(toI, oldToJ_[a]);
    }
    for (auto at = atJ + 1; at < end; ++at) {
      if (end - at > kAhead) {
        __builtin_prefetch(&Cell(at[kAhead], i));
        __builtin_prefetch(&Cell(at[kAhead], j));
      }
      const std::span<double> row = d_.Row(*at);
      double& toI = row[Ix(i) - 1];
      double& toJ = row[Ix(j) - 1];
      toI = joined_[static_cast<std::size_t>(at - begin)] = update.Of<M>(toI, toJ);
      toJ = kGone;
    }
  }

  void ByPlace(std::span<std::int32_t> otus) const {
    std::sort(otus.begin(), otus.end(),
              [this](std::int32_t a, std::int32_t b) { return place_[Ix(a)] < place_[Ix(b)]; });
  }

  // j leaves the active list: the last entry takes its place.
  void Leave(std::int32_t j) {
    const std::int32_t last = active_.back();
    active_[Ix(place_[Ix(j)])] = last;
    place_[Ix(last)] = place_[Ix(j)];
    active_.pop_back();
    ascending_.erase(std::lower_bound(ascending_.begin(), ascending_.end(), j));
  }

  void ChooseSmallest() {
    const double g = std::min(kept_.value(), searched_.value());
    holders_.clear();
    if (kept_.value() == g) holders_.assign(kept_.otus().begin(), kept_.otus().end());
    if (searched_.value() == g) holders_.insert(holders_.end(), searched_.otus().begin(), searched_.otus().end());
    neighbours_.ChooseSmallest(g, holders_);
  }

  // r's nearest neighbour among the live clusters, after the join into i:
  // where several hold its smallest value, i if it is one of them, else the
  // first in the active list.
  TSahnNearest NearestOf(std::int32_t r, std::int32_t i) {
    const auto rank = [this, i](std::int32_t s) { return s == i ? -1 : place_[Ix(s)]; };
    TSahnNearest nearest;
    double columnSmallest = kSahnNoValue;
    if (columns_.Smallest(r, columnSmallest, columnHolders_)) {
      for (std::int32_t s : columnHolders_) nearest.Take(columnSmallest, s, rank);
    } else {
      columns_.StartRead(r);
      for (auto s = std::upper_bound(ascending_.begin(), ascending_.end(), r); s != ascending_.end(); ++s) {
        if (ascending_.end() - s > kAhead) __builtin_prefetch(&Cell(s[kAhead], r));
        const double value = Cell(*s, r);
        columns_.Offer(r, value, *s);
        nearest.Take(value, *s, rank);
      }
    }
    const std::span<const double> row = d_.Row(r).first(Ix(r) - 1);
    const double rowSmallest = SmallestOf(row);
    if (rowSmallest <= nearest.value) {
      const auto otu = [&](std::span<const double>::iterator at) {
        return static_cast<std::int32_t>(at - row.begin()) + 1;
      };
      for (auto at = std::find(row.begin(), row.end(), rowSmallest); at != row.end();
           at = std::find(at + 1, row.end(), rowSmallest)) {
        nearest.Take(rowSmallest, otu(at), rank);
      }
    }
    return nearest;
  }

  // The smallest of values side by side, in four independent runs.
  static double SmallestOf(std::span<const double> values) {
    double s0 = kGone, s1 = kGone, s2 = kGone, s3 = kGone;
    std::size_t c = 0;
    for (; c + 4 <= values.size(); c += 4) {
      s0 = std::min(s0, values[c]);
      s1 = std::min(s1, values[c + 1]);
      s2 = std::min(s2, values[c + 2]);
      s3 = std::min(s3, values[c + 3]);
    }
    for (; c < values.size(); ++c) s0 = std::min(s0, values[c]);
    return std::min(std::min(s0, s1), std::min(s2, s3));
  }

  Sym_mx& d_;
  const TSahnOptions& options_;
  const TSahnMethodInfo& info_;
  std::int32_t n_;
  TSahnChains chains_;
  TSahnNeighbours neighbours_;
  std::vector<std::int32_t> active_;
  std::vector<std::int32_t> place_;      // by OTU: its place in the active list
  std::vector<std::int32_t> ascending_;  // the live clusters in ascending order
  TSahnColumnSmallest columns_;
  // By place in ascending_, during a join: the values to the joined cluster,
  // and the old values to i and to j.
  std::vector<double> joined_;
  std::vector<double> oldToI_;
  std::vector<double> oldToJ_;
  std::vector<std::int32_t> columnHolders_;
  std::vector<std::int32_t> lost_;  // clusters whose neighbour was joined
  TSahnHolders kept_;               // of the smallest neighbour values of the others
  TSahnHolders searched_;           // of the smallest neighbour values of lost_
  std::vector<std::int32_t> holders_;
};

}  // namespace

TSahnDendrogram SahnClusterWithTieCheck(Sym_mx& d, const TSahnOptions& options, bool& tie) {
  TSahnClustering clustering(d, options);
  return clustering.Run(tie);
}
