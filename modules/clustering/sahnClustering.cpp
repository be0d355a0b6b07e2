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
// - A join computes the new values in memory order and settles each cluster
//   in the same pass; only the clusters whose nearest neighbour was one of
//   the pair are searched again.

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "matrix/Constu.h"
#include "modules/clustering/sahnClustering.h"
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

// The two smallest of values met; the second equals the first when two hold
// it.
struct TSahnTwoSmallest {
  double first = kSahnNoValue;
  double second = kSahnNoValue;

  void Take(double v) {
    if (v < first) {
      second = first;
      first = v;
    } else if (v < second) {
      second = v;
    }
  }
  // No value but the nearest neighbour's (when it is among them, at nnDist)
  // lies below this.
  double BoundWithout(bool holdsNearest, double nnDist) const {
    return holdsNearest && nnDist == first ? second : first;
  }
};

// A part of a cluster's values (its row or its column) in a search again.
struct TSahnPart {
  bool read;
  TSahnTwoSmallest values;  // when read
  bool holdsI;              // it holds the value to the joined cluster i
  bool holdsNearest;        // it holds the value to the nearest neighbour found

  // Its new bound: exact where it was read; else the old one, which holds
  // for all its values but the one to i, taking in that value w unless i is
  // now the nearest neighbour.
  double Bound(double old, const TSahnNearest& nearest, double w, std::int32_t i) const {
    if (read) return values.BoundWithout(holdsNearest, nearest.value);
    return holdsI && nearest.otu != i ? std::min(old, w) : old;
  }
};

// The state of one clustering. Vectors are indexed by OTU number 1 .. n
// (entry 0 is unused); a cluster is named by the OTU heading its chain of
// members, and its values are those of that OTU's row and column.
//
// A cluster whose nearest neighbour was joined must find its nearest again.
// Its values to clusters with lower numbers lie in its row, side by side;
// those to higher numbers in its column, a row apart each, at a cache miss
// apiece. For each cluster a bound is kept on its row and one on its column,
// below which none of their values lies but the nearest neighbour's; a part
// whose bound lies above the smallest value found elsewhere holds neither
// the smallest value nor a tie with it, and is not read. The bounds are
// made exact whenever a part is read, and lowered as the values in it change.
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
        rowBound_(Slots(kSahnNoValue)),
        columnBound_(Slots(kSahnNoValue)) {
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
  template <class T>
  std::vector<T> Slots(T value) const {
    return std::vector<T>(static_cast<std::size_t>(n_) + 1, value);
  }
  static std::size_t Ix(std::int32_t k) { return static_cast<std::size_t>(k); }

  // The value between k and a cluster c with a smaller number: in k's row.
  double& Cell(std::int32_t k, std::int32_t c) { return d_.Row(k)[Ix(c) - 1]; }

  // The bound of k's part that holds its value to s.
  double& BoundOf(std::int32_t k, std::int32_t s) { return s < k ? rowBound_[Ix(k)] : columnBound_[Ix(k)]; }

  // --- The first search ---

  // The nearest neighbour of every OTU and the smallest value of all; ties
  // within the tolerance. The pairs are visited row by row, each value
  // checked as it is read. Every OTU meets its values in the same order as
  // in the walk by columns that row 1 starts (its value to OTU 1 first, then
  // to the others by number), so only the smallest value of all, which that
  // walk updates after each of its rows, is folded afterwards.
  void FirstSearch() {
    std::vector<TSahnTwoSmallest> rows(Ix(n_) + 1);
    std::vector<TSahnTwoSmallest> columns(Ix(n_) + 1);
    for (std::int32_t h = 2; h <= n_; ++h) {
      const std::span<const double> row = d_.Row(h);
      TSahnTwoSmallest& inRow = rows[Ix(h)];
      const double first = Checked(row[0], h, 1);
      neighbours_.TakeRowOne(h, first);
      inRow.Take(first);
      columns[1].Take(first);
      for (std::int32_t lo = 2; lo < h; ++lo) {
        const double v = Checked(row[Ix(lo) - 1], h, lo);
        neighbours_.TakeFirst(lo, h, v);
        inRow.Take(v);
        columns[Ix(lo)].Take(v);
      }
    }
    neighbours_.FinishRowOne();
    // The walk by columns meets a row's minimum with the neighbours as they
    // are after that row. Those of rows 2 .. r are final by then; so is the
    // neighbour of the OTU p picked in row 1, as far as it matters: it can
    // only have become r through a value below g, and then r takes over g.
    for (std::int32_t r = 2; r < n_; ++r) neighbours_.FoldFirst(r);
    for (std::int32_t k = 1; k <= n_; ++k) {
      const std::int32_t nearest = neighbours_.nn(k);
      rowBound_[Ix(k)] = rows[Ix(k)].BoundWithout(nearest < k, neighbours_.nnDist(k));
      columnBound_[Ix(k)] = columns[Ix(k)].BoundWithout(nearest > k, neighbours_.nnDist(k));
    }
  }

  static double Checked(double v, std::int32_t row, std::int32_t column) {
    if (!(std::fabs(v) < kSahnNoValue)) [[unlikely]]
      SahnRefuseValue(v, row, column);
    return v;
  }

  // --- A join ---

  // Joins the pair holding the smallest value into the smaller of the two.
  // One pass over the live clusters computes their values to the joined
  // cluster and settles every cluster whose neighbour is still live; those
  // that lost theirs are searched again once j has left the active list.
  void Join() {
    const std::int32_t p = neighbours_.p();
    if (!(neighbours_.g() < kSahnNoValue) || p == 0) SahnRefuseGrownValues();
    const std::int32_t i = std::min(p, neighbours_.nn(p));
    const std::int32_t j = std::max(p, neighbours_.nn(p));
    const std::int32_t ni = chains_.size(i);
    const std::int32_t nj = chains_.size(j);
    const double v = chains_.Join(i, j, neighbours_.g(), info_.centroid);
    const TSahnUpdate update(options_, v, ni, nj);

    TSahnNearest nearestToI;
    TSahnTwoSmallest iRow;
    TSahnTwoSmallest iColumn;
    const auto byPlace = [this](std::int32_t s) { return place_[Ix(s)]; };
    kept_.Clear();
    lost_.clear();
    ForCellsOfPair(i, j, [&](std::int32_t k, double& toI, double toJ) __attribute__((always_inline)) {
      const double w = update(toI, toJ);
      if (!(std::fabs(w) < kSahnNoValue)) [[unlikely]]
        SahnRefuseGrownValues();
      toI = w;
      nearestToI.Take(w, k, byPlace);
      (k < i ? iRow : iColumn).Take(w);
      const std::int32_t was = neighbours_.nn(k);
      const double wasDist = neighbours_.nnDist(k);
      switch (neighbours_.TakeJoined(k, i, j, w)) {
        case TSahnJoined::Lost: lost_.push_back(k); return;
        case TSahnJoined::Nearer: LowerBound(BoundOf(k, was), wasDist); break;
        case TSahnJoined::Kept: LowerBound(BoundOf(k, i), w); break;
      }
      kept_.Take(neighbours_.nnDist(k), k);
    });
    neighbours_.SetNearest(i, nearestToI);
    rowBound_[Ix(i)] = iRow.BoundWithout(nearestToI.otu < i, nearestToI.value);
    columnBound_[Ix(i)] = iColumn.BoundWithout(nearestToI.otu > i, nearestToI.value);
    // The walk of the active list compares the clusters that kept their
    // neighbour first, then those searched again, each in list order.
    ByPlace(kept_.otus());
    ByPlace(lost_);
    Leave(j);
    searched_.Clear();
    for (std::int32_t r : lost_) {
      SearchAgain(r, i);
      searched_.Take(neighbours_.nnDist(r), r);
    }
    ChooseSmallest();
    // Every live cluster's value now includes its value to i, so the smallest
    // of them is also the smallest of i's: i needs no comparison of its own.
  }

  static void LowerBound(double& bound, double v) { bound = std::min(bound, v); }

  void ByPlace(std::span<std::int32_t> otus) const {
    std::sort(otus.begin(), otus.end(), [this](std::int32_t a, std::int32_t b) { return place_[Ix(a)] < place_[Ix(b)]; });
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

  // visit(k, cell of k and i, value of k and j) for every live k but i and
  // j, in memory order, one loop for each way the two cells lie.
  template <class Visit>
  void ForCellsOfPair(std::int32_t i, std::int32_t j, Visit visit) {
    const std::span<double> rowI = d_.Row(i);
    const std::span<double> rowJ = d_.Row(j);
    const auto atI = std::lower_bound(ascending_.begin(), ascending_.end(), i);
    const auto atJ = std::lower_bound(atI, ascending_.end(), j);
    for (auto k = ascending_.begin(); k != atI; ++k) visit(*k, rowI[Ix(*k) - 1], rowJ[Ix(*k) - 1]);
    for (auto k = atI + 1; k != atJ; ++k) visit(*k, Cell(*k, i), rowJ[Ix(*k) - 1]);
    for (auto k = atJ + 1; k != ascending_.end(); ++k) {
      const std::span<double> row = d_.Row(*k);
      visit(*k, row[Ix(i) - 1], row[Ix(j) - 1]);
    }
  }

  // Finds the nearest neighbour of r, which held one of the joined pair,
  // among the live clusters: where several hold the smallest value, i if it
  // is one of them, else the first in the active list. Its value w to i is
  // known; of the others, only what lies below its bounds is read.
  void SearchAgain(std::int32_t r, std::int32_t i) {
    const double w = neighbours_.nnDist(r);
    const auto rank = [this, i](std::int32_t s) { return s == i ? -1 : place_[Ix(s)]; };
    TSahnNearest nearest;
    const auto below = std::lower_bound(ascending_.begin(), ascending_.end(), r);
    const bool readRow = !(w < rowBound_[Ix(r)]);
    TSahnTwoSmallest inRow;
    if (readRow) {
      const std::span<const double> row = d_.Row(r);
      for (auto s = ascending_.begin(); s != below; ++s) {
        nearest.Take(row[Ix(*s) - 1], *s, rank);
        inRow.Take(row[Ix(*s) - 1]);
      }
    }
    const bool readColumn = !(std::min(w, nearest.value) < columnBound_[Ix(r)]);
    TSahnTwoSmallest inColumn;
    if (readColumn) {
      constexpr std::ptrdiff_t kAhead = 24;
      for (auto s = below + 1; s != ascending_.end(); ++s) {
        if (ascending_.end() - s > kAhead) __builtin_prefetch(&Cell(s[kAhead], r));
        const double value = Cell(*s, r);
        nearest.Take(value, *s, rank);
        inColumn.Take(value);
      }
    }
    if (!(i < r ? readRow : readColumn)) nearest.Take(w, i, rank);
    neighbours_.SetNearest(r, nearest);
    const TSahnPart row{readRow, inRow, i < r, nearest.otu < r};
    const TSahnPart column{readColumn, inColumn, i > r, nearest.otu > r};
    rowBound_[Ix(r)] = row.Bound(rowBound_[Ix(r)], nearest, w, i);
    columnBound_[Ix(r)] = column.Bound(columnBound_[Ix(r)], nearest, w, i);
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
  std::vector<double> rowBound_;         // by OTU: below its row's values but the nearest's
  std::vector<double> columnBound_;      // by OTU: the same for its column
  std::vector<std::int32_t> lost_;       // clusters whose neighbour was joined
  TSahnHolders kept_;                    // of the smallest neighbour values of the others
  TSahnHolders searched_;                // of the smallest neighbour values of lost_
  std::vector<std::int32_t> holders_;
};

}  // namespace

TSahnDendrogram SahnClusterWithTieCheck(Sym_mx& d, const TSahnOptions& options, bool& tie) {
  TSahnClustering clustering(d, options);
  return clustering.Run(tie);
}
