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
//   one of the pair are searched again, and of those only the ones whose
//   value to the joined cluster lies above their nearest value before the
//   join read all their values: on data full of ties most find the joined
//   cluster at that value, and look no further than for a second holder of
//   it. The first holder of the smallest value of all is found by the
//   clusters' places in the list, without sorting them.
// - A cluster's values to the clusters above it lie a row apart each: small
//   clusterings keep a transposed copy of the triangle, in which they lie
//   side by side, and large ones the smallest values of each column, read
//   whole only when those are used up, until so few clusters are left that
//   their values, moved to the front of the triangle, and a transposed copy
//   fit where the triangle lay.
// Large clusterings share this work over threads, in parts that each thread
// works on alone and whose findings are combined in their order, so that the
// results do not depend on the number of threads: the first search by rows,
// a join by ranges of cluster numbers, the searches again by cluster.

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <functional>
#include <immintrin.h>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "matrix/Constu.h"
#include "modules/clustering/sahnClustering.h"
#include "modules/clustering/sahnColumnSmallest.h"
#include "modules/clustering/sahnLanes.h"
#include "modules/clustering/sahnMirror.h"
#include "modules/clustering/sahnNeighbours.h"
#include "modules/clustering/sahnRowSmallest.h"
#include "rtl/Convert.h"
#include "rtl/Format.h"
#include "rtl/Workers.h"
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
// The team that clusterings share their work over, kept from one clustering
// to the next as making threads takes long; its helpers sleep between
// clusterings. One clustering at a time holds it; another that starts
// meanwhile works alone.
class TSahnTeamHold {
 public:
  // A team of threads (remade when that differs from the team kept), or
  // none for one thread.
  explicit TSahnTeamHold(std::int32_t threads) : lock_(Mutex(), std::try_to_lock) {
    if (!lock_.owns_lock() || threads <= 1) return;
    static std::int32_t kept = 0;
    std::unique_ptr<rtl::SpinningTeam>& team = Kept();
    if (!team || kept != threads) {
      team.reset();
      team = std::make_unique<rtl::SpinningTeam>(threads);
      kept = threads;
    }
    team_ = team.get();
  }

  rtl::SpinningTeam* team() const { return team_; }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  // Never destroyed: its helpers may sleep until the process ends.
  static std::unique_ptr<rtl::SpinningTeam>& Kept() {
    static auto* team = new std::unique_ptr<rtl::SpinningTeam>();
    return *team;
  }

  std::unique_lock<std::mutex> lock_;
  rtl::SpinningTeam* team_ = nullptr;
};

// The clusters holding the smallest of the values met, in the order met.
class TSahnHolders {
 public:
  double value() const { return value_; }
  std::span<const std::int32_t> otus() const { return otus_; }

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
  // The holders met by another, after those met here.
  void Take(const TSahnHolders& later) {
    for (std::int32_t k : later.otus_) Take(later.value_, k);
  }

 private:
  double value_ = kSahnNoValue;
  std::vector<std::int32_t> otus_;
};

// The state of one clustering. Vectors are indexed by cluster number 1 .. n
// (entry 0 is unused), and a cluster's values are those of its number's row
// and column. A cluster is named by the OTU heading its chain of members,
// and at first numbered by it; once few clusters are left, they are
// numbered 1 .. m afresh, in the same order (MoveToFront).
//
// A cluster whose nearest neighbour was joined must find its nearest again:
// it reads its row, side by side in memory, and its values to the clusters
// above it: side by side in the transposed copy where there is one, else
// from the smallest values kept for its column, reading the column only when
// they are used up. The values to clusters that have left stay where they
// were; the searches along rows pass them by.
class TSahnClustering {
 public:
  TSahnClustering(Sym_mx& d, const TSahnOptions& options, const TSahnSharing& sharing)
      : cells_(d.n() > 0 ? d.Row(1).data() : nullptr),
        options_(options),
        info_(SahnMethodInfo(options.method)),
        n_(d.n()),
        chains_(n_),
        neighbours_(n_, options.tol),
        place_(Slots(std::int32_t{0})),
        mirrored_(n_ <= sharing.mirrorUpTo),
        columns_(mirrored_ ? 0 : n_),
        frontFrom_(FrontFrom(n_, sharing.mirrorUpTo)),
        joined_(Slots(kGone)),
        left_(Slots(-kGone)),
        sharing_(sharing) {
    active_.reserve(static_cast<std::size_t>(n_));
    for (std::int32_t k = 1; k <= n_; ++k) {
      place_[Ix(k)] = static_cast<std::int32_t>(active_.size());
      active_.push_back(k);
    }
    ascending_ = active_;
    names_ = active_;
    names_.insert(names_.begin(), 0);
  }

  TSahnDendrogram Run(bool& tie) {
    FirstSearch();
    tie = false;
    while (active_.size() > 1) {
      Progress("Clustering", PercentDone());
      tie = tie || neighbours_.tieG();
      Join();
      if (!mirrored_ && active_.size() <= frontFrom_ && active_.size() > 1) MoveToFront();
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
  // Row k of the triangle: its values to OTUs 1 .. k - 1.
  std::span<double> Row(std::int32_t k) { return {cells_ + Ix(k) * Ix(k - 1) / 2, Ix(k - 1)}; }
  // The value between k and a cluster c with a smaller number: in k's row.
  double& Cell(std::int32_t k, std::int32_t c) { return cells_[Ix(k) * Ix(k - 1) / 2 + Ix(c) - 1]; }

  // The share of the joins made, in whole percents, rounded as rtl::Round
  // does. In half percents, 200 (n - m) / n lies on a whole number or at
  // least 1 / n from one, so that the percent can round otherwise only on
  // an odd number of half percents and between two of them; it is worked
  // out again only there, as rounding is slow beside a join.
  std::int32_t PercentDone() {
    const auto m = static_cast<std::int64_t>(active_.size());
    // Half percents plus one, in units of 2 / n: odd half percents fall on
    // whole units.
    const std::int64_t shifted = (n_ - m) * 200 + n_;
    const std::int64_t stretch = 2 * (shifted / (2 * n_)) + (shifted % (2 * n_) != 0 ? 1 : 0);
    if (stretch != percentStretch_) {
      percentStretch_ = stretch;
      percent_ = static_cast<std::int32_t>(rtl::Round((1 - static_cast<double>(m) / n_) * 100));
    }
    return percent_;
  }

  // How few clusters are left when the live ones move to the front of the
  // matrix (MoveToFront): no more than a transposed copy is kept for, and so
  // few that their values and the copy fit together where the n OTUs' values
  // lay, m(m + 1)/2 + m(m - 1)/2 = m² of n(n + 1)/2.
  static std::size_t FrontFrom(std::int32_t n, std::int32_t mirrorUpTo) {
    const auto room = static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2;
    auto m = static_cast<std::size_t>(std::sqrt(static_cast<double>(room)));
    while (m * m > room) --m;
    while ((m + 1) * (m + 1) <= room) ++m;
    return std::min(m, static_cast<std::size_t>(std::max(mirrorUpTo, 0)));
  }

  // The live clusters take the numbers 1 .. m in their order, their values
  // move to the front of the matrix, and a transposed copy of them is made
  // behind: the joins and searches from now on read a matrix a fraction of
  // the size, and every value side by side. The OTU heading each cluster
  // stays its name (names_); the numbers keep the clusters' order, so that
  // every choice among equal values falls as before.
  void MoveToFront() {
    const auto m = static_cast<std::int32_t>(ascending_.size());
    std::vector<std::int32_t> number(Ix(n_) + 1, 0);  // by old number
    for (std::int32_t at = 0; at < m; ++at) number[Ix(ascending_[Ix(at)])] = at + 1;
    // Row r's values only move towards the start: each is read before its
    // place is written.
    for (std::int32_t r = 2; r <= m; ++r) {
      const std::int32_t old = ascending_[Ix(r) - 1];
      const double* const from = Row(old).data();
      double* const to = Row(r).data();
      for (std::int32_t c = 1; c < r; ++c) to[Ix(c) - 1] = from[Ix(ascending_[Ix(c) - 1]) - 1];
    }
    for (std::int32_t at = 0; at < m; ++at) names_[Ix(at) + 1] = names_[Ix(ascending_[Ix(at)])];
    neighbours_.Renumber(ascending_, number);
    for (std::size_t at = 0; at < active_.size(); ++at) {
      active_[at] = number[Ix(active_[at])];
      place_[Ix(active_[at])] = static_cast<std::int32_t>(at);
    }
    for (std::int32_t at = 0; at < m; ++at) ascending_[Ix(at)] = at + 1;
    std::fill(left_.begin(), left_.end(), kGone);
    std::fill(left_.begin() + 1, left_.begin() + m + 1, -kGone);
    std::fill(joined_.begin(), joined_.end(), kGone);
    columns_ = TSahnColumnSmallest(0);
    mirrored_ = true;
    BuildMirror(m, cells_ + Ix(m) * Ix(m + 1) / 2);
  }

  // The transposed copy of the triangle of m clusters, into storage where
  // given; its pieces shared over the team where the joins are. When the
  // clusters move to the front, the copy is written over rows that the
  // team's threads wrote last, which the caller alone would fetch from each
  // in turn.
  void BuildMirror(std::int32_t m, double* storage) {
    mirror_.Prepare(m, storage);
    Share(static_cast<std::size_t>(mirror_.Pieces()), mirrorPiece_);
  }

  // --- The first search ---

  // The nearest neighbour of every OTU and the smallest value of all; ties
  // within the tolerance. The pairs are visited row by row, each row checked
  // before it is taken in. Every OTU meets its values in the same order as
  // in the walk by columns that row 1 starts (its value to OTU 1 first, then
  // to the others by number), so only the smallest value of all, which that
  // walk updates after each of its rows, is folded afterwards.
  void FirstSearch() {
    if (team_) {
      SearchFirstRowsShared();
    } else if (mirrored_) {
      for (std::int32_t h = 2; h <= n_; ++h) TakeFirstRow<false>(h, Row(h), neighbours_, columns_);
    } else {
      for (std::int32_t k = 1; k <= n_; ++k) columns_.StartRead(k);
      for (std::int32_t h = 2; h <= n_; ++h) TakeFirstRow<true>(h, Row(h), neighbours_, columns_);
    }
    if (mirrored_) BuildMirror(n_, nullptr);
    neighbours_.FinishRowOne();
    // The walk by columns meets a row's minimum with the neighbours as they
    // are after that row. Those of rows 2 .. r are final by then; so is the
    // neighbour of the OTU p picked in row 1, as far as it matters: it can
    // only have become r through a value below g, and then r takes over g.
    for (std::int32_t r = 2; r < n_; ++r) neighbours_.FoldFirst(r);
    // Where no join brings a cluster nearer to its neighbour, an index
    // tells the joins which clusters lose theirs. That needs each neighbour
    // value to be the smallest of its cluster's values, which a tolerance
    // in the first search may leave otherwise for OTU 1.
    if (info_.neverNearer && !neighbours_.withTolerance()) neighbours_.KeepIndex();
    keepJoined_ = neighbours_.index() == nullptr;
  }

  // Rows from .. to - 1 of the first search, taken into neighbours and
  // columns of their own (of the OTUs 1 .. to - 1 they meet), with the first
  // bad row met.
  struct TFirstRows {
    // keepColumns: whether the columns' smallest values are kept.
    TFirstRows(std::int32_t first, std::int32_t end, bool keepColumns)
        : from(first), to(end), keepsColumns(keepColumns) {}
    // Sizes neighbours and columns for the OTUs the rows meet. Called by
    // the thread that takes the rows: fresh memory costs the system a fault
    // per page at first touch, and the threads then take theirs side by
    // side.
    void Allocate(double tol) {
      neighbours = TSahnNeighbours(to - 1, tol);
      if (keepsColumns) columns = TSahnColumnSmallest(to - 1);
    }
    std::int32_t from;
    std::int32_t to;
    bool keepsColumns;
    TSahnNeighbours neighbours{0, 0.0};
    TSahnColumnSmallest columns{0};
    std::int32_t row = 0;  // the row being taken
    std::int32_t badRow = 0;
  };

  // The first search's rows shared out in parts of about equal size. Each
  // OTU meets its values part after part, so each part's findings are taken
  // in part by part, each as if its values came after those before it; the
  // smallest value to OTU 1 is folded from the rows' first values in order.
  // A bad value is refused in the first row holding one, as one reading
  // would.
  void SearchFirstRowsShared() {
    if (!mirrored_) {
      for (std::int32_t k = 1; k <= n_; ++k) columns_.StartRead(k);
    }
    const auto parts = static_cast<std::int32_t>(team_->Size());
    firstRows_.clear();
    for (std::int32_t part = 0; part < parts; ++part) {
      const std::int32_t end = FirstRowOfPart(part + 1, parts);
      firstRows_.emplace_back(FirstRowOfPart(part, parts), end, !mirrored_);
    }
    rowOne_.assign(Ix(n_) + 1, 0.0);
    Account(team_->ForEach(parts, firstRowsPiece_));
    for (const TFirstRows& rows : firstRows_) {
      if (rows.badRow != 0) RefuseFirstBad(rows.badRow, Row(rows.badRow));
    }
    for (std::int32_t h = 2; h <= n_; ++h) neighbours_.FoldRowOne(h, rowOne_[Ix(h)]);
    for (const TFirstRows& rows : firstRows_) {
      for (std::int32_t k = 1; k < rows.to; ++k) {
        neighbours_.TakeLater(k, rows.neighbours);
        if (!mirrored_) columns_.Merge(k, rows.columns, k);
      }
    }
    firstRows_.clear();
  }

  // The first row of part of parts, the rows 2 .. n cut where the values
  // before the cut are part / parts of all.
  std::int32_t FirstRowOfPart(std::int32_t part, std::int32_t parts) const {
    if (part == parts) return n_ + 1;
    const double share = std::sqrt(static_cast<double>(part) / parts);
    return std::max(2, static_cast<std::int32_t>(share * n_));
  }

  void SearchFirstRows(TFirstRows& rows) {
    rows.Allocate(options_.tol);
    try {
      for (rows.row = rows.from; rows.row < rows.to; ++rows.row) {
        const std::span<const double> row = Row(rows.row);
        rowOne_[Ix(rows.row)] = row[0];
        if (mirrored_) {
          TakeFirstRow<false>(rows.row, row, rows.neighbours, rows.columns);
        } else {
          TakeFirstRow<true>(rows.row, row, rows.neighbours, rows.columns);
        }
      }
    } catch (const E_Morvapc&) {
      rows.badRow = rows.row;
    }
  }

  // Row h's values to OTUs 1 .. h - 1 in order, checked, taken by the
  // neighbours and, where the columns' smallest values are kept (Offer),
  // offered to the columns. Most of them change nothing, and are passed by
  // eight or four at a time.
  template <bool Offer>
  void TakeFirstRow(std::int32_t h, std::span<const double> row, TSahnNeighbours& neighbours,
                    TSahnColumnSmallest& columns) const {
    TakeFirstValue<Offer>(h, row, 1, neighbours, columns);
    std::int32_t c = 2;
    if (!neighbours.withTolerance()) {
      c = eights_ ? TakeFirstEights<Offer>(h, row, neighbours, columns)
                  : TakeFirstFours<Offer>(h, row, neighbours, columns);
    }
    for (; c < h; ++c) TakeFirstValue<Offer>(h, row, c, neighbours, columns);
  }

  // The values of row h from OTU 2 on, four at a time, as far as whole
  // fours go; returns the OTU after them.
  template <bool Offer>
  static std::int32_t TakeFirstFours(std::int32_t h, std::span<const double> row, TSahnNeighbours& neighbours,
                                     TSahnColumnSmallest& columns) {
    const double* nnDists = neighbours.nnDists();
    const double* floors = Offer ? columns.floors() : nullptr;
    std::int32_t c = 2;
    for (; c + 4 <= h; c += 4) {
      for (unsigned taken =
               FirstValuesTaken<Offer>(&row[Ix(c) - 1], nnDists + c, Offer ? floors + c : nullptr, nnDists[h]);
           taken != 0; taken &= taken - 1) {
        TakeFirstValue<Offer>(h, row, c + std::countr_zero(taken), neighbours, columns);
      }
    }
    return c;
  }

  // The same eight at a time, by the 512-bit vectors of processors that
  // have them, testing a value as FirstValuesTaken does.
  template <bool Offer>
  [[gnu::target("avx512f")]] static std::int32_t TakeFirstEights(std::int32_t h, std::span<const double> row,
                                                                 TSahnNeighbours& neighbours,
                                                                 TSahnColumnSmallest& columns) {
    const double* nnDists = neighbours.nnDists();
    const double* floors = Offer ? columns.floors() : nullptr;
    const __m512d noValue = _mm512_set1_pd(kSahnNoValue);
    std::int32_t c = 2;
    for (; c + 8 <= h; c += 8) {
      const __m512d v = _mm512_loadu_pd(&row[Ix(c) - 1]);
      __mmask8 passes = _mm512_cmp_pd_mask(v, _mm512_loadu_pd(nnDists + c), _CMP_GT_OQ) &
                        _mm512_cmp_pd_mask(v, _mm512_set1_pd(nnDists[h]), _CMP_GT_OQ) &
                        _mm512_cmp_pd_mask(v, noValue, _CMP_LT_OQ);
      if constexpr (Offer) passes &= _mm512_cmp_pd_mask(v, _mm512_loadu_pd(floors + c), _CMP_GE_OQ);
      for (unsigned taken = ~static_cast<unsigned>(passes) & 0xFFu; taken != 0; taken &= taken - 1) {
        TakeFirstValue<Offer>(h, row, c + std::countr_zero(taken), neighbours, columns);
      }
    }
    return c;
  }

  // Which of four values of row h, to the OTUs c .. c + 3, may change
  // something, as bits 0 .. 3: those out of range, not above the nearest
  // value so far of their OTU c (nearest[0 .. 3]) or of h, or below their
  // column's floor where the columns' smallest values are kept. h's nearest
  // value only comes down as values are taken, so a value passed by stays
  // passed by. (A nearest value is a number above -9e200, so a value not
  // above it is taken: one out of range below or no number is caught by
  // that test.)
  template <bool Offer>
  static unsigned FirstValuesTaken(const double* values, const double* nearest, const double* floors, double ofH) {
    const auto pairPassesBy = [&](std::size_t at) {
      const TLanes v = LoadLanes(values + at);
      const TLaneMask passes = (v > LoadLanes(nearest + at)) & (v > LanesOf(ofH)) & (v < LanesOf(kSahnNoValue));
      if constexpr (Offer) return passes & (v >= LoadLanes(floors + at));
      return passes;
    };
    const TLaneMask low = pairPassesBy(0);
    const TLaneMask high = pairPassesBy(2);
    if (AllLanes(low & high)) return 0;
    return (low[0] == 0 ? 1u : 0u) | (low[1] == 0 ? 2u : 0u) | (high[0] == 0 ? 4u : 0u) | (high[1] == 0 ? 8u : 0u);
  }

  // The value of row h to OTU c.
  template <bool Offer>
  static void TakeFirstValue(std::int32_t h, std::span<const double> row, std::int32_t c, TSahnNeighbours& neighbours,
                             TSahnColumnSmallest& columns) {
    const double v = row[Ix(c) - 1];
    if (!(std::fabs(v) < kSahnNoValue)) RefuseFirstBad(h, row);
    if (c == 1) {
      neighbours.TakeRowOne(h, v);
    } else {
      neighbours.TakeFirstInRow(c, h, v);
    }
    if constexpr (Offer) columns.Offer(c, v, h);
  }

  // Raises E_Morvapc for the first value of row h that is no number below
  // 9e200 in size.
  [[noreturn]] static void RefuseFirstBad(std::int32_t h, std::span<const double> row) {
    const auto bad = std::find_if(row.begin(), row.end(), [](double v) { return !(std::fabs(v) < kSahnNoValue); });
    SahnRefuseValue(*bad, h, static_cast<std::int32_t>(bad - row.begin()) + 1);
  }

  // --- A join ---

  // Joins the pair holding the smallest value into the smaller of the two.
  // One pass over the live clusters computes their values to the joined
  // cluster and keeps the columns' smallest values up to date, another
  // settles every cluster whose neighbour is still live; those that lost
  // their neighbour are searched again once j has left the active list.
  void Join() {
    const std::int32_t p = neighbours_.p();
    if (!(neighbours_.g() < kSahnNoValue) || p == 0) SahnRefuseGrownValues();
    const std::int32_t i = std::min(p, neighbours_.nn(p));
    const std::int32_t j = std::max(p, neighbours_.nn(p));
    const std::int32_t ni = chains_.size(names_[Ix(i)]);
    const std::int32_t nj = chains_.size(names_[Ix(j)]);
    const double v = chains_.Join(names_[Ix(i)], names_[Ix(j)], neighbours_.g(), info_.centroid);
    const TSahnUpdate update(options_, v, ni, nj);

    joined_[Ix(i)] = joined_[Ix(j)] = kGone;
    neighbours_.Forget(i);
    neighbours_.Forget(j);
    if (!mirrored_) {
      columns_.Changed(i);
      columns_.Changed(j);
    }
    const TSahnNearest nearestToI = PassOverClusters(i, j, update);
    neighbours_.SetNearest(i, nearestToI);
    Leave(j);
    SearchLost();
    searched_.Clear();
    for (std::size_t at = 0; at < lost_.size(); ++at) {
      neighbours_.SetNearest(lost_[at], searches_[at].nearest);
      searched_.Take(neighbours_.nnDist(lost_[at]), lost_[at]);
    }
    ChooseSmallest();
    // Every live cluster's value now includes its value to i, so the smallest
    // of them is also the smallest of i's: i needs no comparison of its own.
  }

  // --- Sharing a join's work ---

  // The join of i and j now made, for its pieces.
  struct TJoining {
    std::int32_t i = 0;
    std::int32_t j = 0;
    const TSahnUpdate* update = nullptr;
    TAt atI;  // i's and j's places in ascending_
    TAt atJ;
  };
  // The clusters at places from .. to - 1 of ascending_, and what a pass over
  // them found.
  struct TPiece {
    std::size_t from = 0;
    std::size_t to = 0;
    TSahnColumnPart columnI;  // i's new values to those above it
    std::vector<std::int32_t> lost;
    TSahnHolders kept;        // of the smallest neighbour values of those that kept their neighbour
    TSahnNearest nearestToI;  // among these clusters
  };
  // A cluster searched again and what the search found.
  struct TSearch {
    TSahnNearest nearest;
    std::vector<std::int32_t> columnHolders;  // of the column's smallest value
  };

  // Runs work(0 .. pieces - 1), over the team while the joins are large
  // enough to share.
  void Share(std::size_t pieces, const std::function<void(std::int32_t)>& work) {
    if (team_ && ascending_.size() >= sharing_.joinsFrom) {
      Account(team_->ForEach(static_cast<std::int32_t>(pieces), work));
    } else {
      for (std::size_t piece = 0; piece < pieces; ++piece) work(static_cast<std::int32_t>(piece));
    }
  }

  // Takes the times of a shared round into the account of the shared
  // rounds so far. Once they took more than half the time their work would
  // have taken alone, as on a machine whose cores are busy with other work,
  // the clustering goes on alone. The account is judged every
  // kRoundsAccounted rounds.
  void Account(const rtl::SpinningTeam::TRoundTimes& times) {
    roundsTook_ += times.took;
    roundsAlone_ += times.alone;
    if (++roundsAccounted_ % kRoundsAccounted != 0) return;
    if (sharing_.onlyWhileItPays && 2 * roundsTook_ > roundsAlone_) team_ = nullptr;
  }

  // The pass over the live clusters for the join of i and j (both
  // forgotten): their new values to i, their neighbours settled, lost_ set
  // to those that must be searched again, and kept_ to the holders of the
  // smallest neighbour value of the others (from the neighbours' index where
  // there is one). Returns i's nearest neighbour. Large joins are cut into
  // pieces by range of cluster numbers, taken in any order and combined in
  // order.
  TSahnNearest PassOverClusters(std::int32_t i, std::int32_t j, const TSahnUpdate& update) {
    const auto atI = std::lower_bound(ascending_.begin(), ascending_.end(), i);
    joining_ = {i, j, &update, atI, std::lower_bound(atI, ascending_.end(), j)};
    const std::size_t m = ascending_.size();
    const std::size_t pieces = team_ && m >= sharing_.joinsFrom ? std::clamp(m / sharing_.pieceClusters, std::size_t{1},
                                                                             static_cast<std::size_t>(team_->Size()))
                                                                : 1;
    if (pieces_.size() < pieces) pieces_.resize(pieces);
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      pieces_[piece].from = m * piece / pieces;
      pieces_[piece].to = m * (piece + 1) / pieces;
    }
    const TSahnNearestIndex* index = neighbours_.index();
    lost_.clear();
    if (index) {
      // Those whose neighbour was i or j lose it; the join brings no other
      // cluster nearer to its neighbour.
      index->AddPointingTo(i, lost_);
      index->AddPointingTo(j, lost_);
      for (std::int32_t k : lost_) neighbours_.Lose(k);
    }
    Share(pieces, passPiece_);
    if (!mirrored_) columns_.StartRead(i);
    kept_.Clear();
    TSahnNearest nearestToI;
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      const TPiece& part = pieces_[piece];
      if (!mirrored_) columns_.Merge(i, part.columnI);
      if (!index) {
        lost_.insert(lost_.end(), part.lost.begin(), part.lost.end());
        kept_.Take(part.kept);
      }
      nearestToI.Take(part.nearestToI, [this](std::int32_t s) { return place_[Ix(s)]; });
    }
    if (index) index->ForEachHolder([&](std::int32_t k) { kept_.Take(index->Smallest(), k); });
    return nearestToI;
  }

  void PassOverPiece(TPiece& piece) {
    const auto from = ascending_.cbegin() + static_cast<std::ptrdiff_t>(piece.from);
    const auto to = ascending_.cbegin() + static_cast<std::ptrdiff_t>(piece.to);
    piece.columnI.Start();
    piece.nearestToI = ComputeJoined(*joining_.update, from, to, piece.columnI);
    if (neighbours_.index()) return;  // the neighbours' index settles them
    piece.lost.clear();
    const std::int32_t first = *from;
    const std::int32_t last = to == ascending_.cend() ? ascending_.back() : *to - 1;
    const double kept = neighbours_.TakeJoinedRange(joining_.i, joining_.j, joined_.data(), first, last, piece.lost);
    piece.kept.Clear();
    const std::span<const double> values(neighbours_.nnDists() + first, Ix(last - first + 1));
    // Both come in ascending order.
    auto lost = piece.lost.cbegin();
    ForEachHolder(values, kept, [&](std::size_t at) {
      const std::int32_t k = first + static_cast<std::int32_t>(at);
      while (lost != piece.lost.cend() && *lost < k) ++lost;
      if (lost == piece.lost.cend() || *lost != k) piece.kept.Take(neighbours_.nnDist(k), k);
    });
  }

  // The nearest neighbour of every cluster in lost_, once j has left, into
  // searches_; each search a piece of its own.
  void SearchLost() {
    if (searches_.size() < lost_.size()) searches_.resize(lost_.size());
    Share(lost_.size(), searchPiece_);
  }

  // Calls take(at), at ascending, for every place at of values that holds
  // value; none when value is no value. Values that differ are passed by
  // eight at a time.
  template <class Take>
  static void ForEachHolder(std::span<const double> values, double value, const Take& take) {
    if (!(value < kSahnNoValue)) return;
    const TLanes lanes = LanesOf(value);
    std::size_t at = 0;
    for (; at + 8 <= values.size(); at += 8) {
      const double* const block = values.data() + at;
      if (!AnyLane((LoadLanes(block) == lanes) | (LoadLanes(block + 2) == lanes) | (LoadLanes(block + 4) == lanes) |
                   (LoadLanes(block + 6) == lanes))) {
        continue;
      }
      for (std::size_t k = at; k < at + 8; ++k) {
        if (values[k] == value) take(k);
      }
    }
    for (; at < values.size(); ++at) {
      if (values[at] == value) take(at);
    }
  }

  // The value of every live cluster k but i and j at places from .. to - 1
  // of ascending_ to the cluster made by joining them, stored as the value
  // of k and i and, where the neighbours are settled from them, by k in
  // joined_; the new values offered to the columns' smallest values, column
  // i's in columnI, or stored in the mirror too. Returns i's nearest
  // neighbour among these clusters. Raises E_Morvapc when a value grows out
  // of range. One loop for each way the cells of k and i and of k and j
  // lie, reading the cells a row apart some way ahead; what else is done
  // with a value mostly hides behind its arithmetic.
  TSahnNearest ComputeJoined(const TSahnUpdate& update, TAt from, TAt to, TSahnColumnPart& columnI) {
    switch (update.method()) {
      case TSahnMethod::Complete: return ComputeJoinedBy<TSahnMethod::Complete>(update, from, to, columnI);
      case TSahnMethod::Flexi: return ComputeJoinedBy<TSahnMethod::Flexi>(update, from, to, columnI);
      case TSahnMethod::Single: return ComputeJoinedBy<TSahnMethod::Single>(update, from, to, columnI);
      case TSahnMethod::Upgma: return ComputeJoinedBy<TSahnMethod::Upgma>(update, from, to, columnI);
      case TSahnMethod::Upgmc: return ComputeJoinedBy<TSahnMethod::Upgmc>(update, from, to, columnI);
      case TSahnMethod::Wpgma: return ComputeJoinedBy<TSahnMethod::Wpgma>(update, from, to, columnI);
      case TSahnMethod::Wpgmc: return ComputeJoinedBy<TSahnMethod::Wpgmc>(update, from, to, columnI);
      case TSahnMethod::Wpgms: return ComputeJoinedBy<TSahnMethod::Wpgms>(update, from, to, columnI);
    }
    return {};
  }

  // k's value to the joined cluster from its values to i and j: checked
  // where the method can make it grow, kept in joined_ where that is read,
  // and taken for i's nearest neighbour.
  template <TSahnMethod M>
  [[gnu::always_inline]] double JoinedValue(const TSahnUpdate& update, std::int32_t k, double toI, double toJ,
                                            TSahnNearest& nearest) {
    const double w = update.Of<M>(toI, toJ);
    if constexpr (!SahnStaysBetween(M)) {
      if (!(std::fabs(w) < kSahnNoValue)) [[unlikely]]
        SahnRefuseGrownValues();
    }
    if (keepJoined_) joined_[Ix(k)] = w;
    if (w <= nearest.value) [[unlikely]]
      nearest.Take(w, k, [this](std::int32_t s) { return place_[Ix(s)]; });
    return w;
  }

  // The join now made as its loops read it: the pair, their places in
  // ascending_, and their rows.
  struct TJoiningRows {
    std::int32_t i;
    std::int32_t j;
    TAt atI;
    TAt atJ;
    std::span<double> rowI;
    std::span<const double> rowJ;
  };
  TJoiningRows JoiningRows() {
    return {joining_.i, joining_.j, joining_.atI, joining_.atJ, Row(joining_.i), Row(joining_.j)};
  }

  template <TSahnMethod M>
  TSahnNearest ComputeJoinedBy(const TSahnUpdate& shared, TAt from, TAt to, TSahnColumnPart& columnI) {
    if (mirrored_) return ComputeMirroredBy<M>(shared, from, to);
    // A copy of its own, which no store in the loops can change: its
    // constants stay in registers.
    const TSahnUpdate update = shared;
    const auto [i, j, atI, atJ, rowI, rowJ] = JoiningRows();
    TSahnNearest nearest;  // of i, among these clusters
    const auto join = [&](std::int32_t k, double toI, double toJ) {
      return JoinedValue<M>(update, k, toI, toJ, nearest);
    };
    // Column i's floor, kept here where no store can change it.
    double floorI = columnI.floor();
    const auto offerToI = [&](std::int32_t k, double w) {
      if (!(w < floorI)) return;
      columnI.Offer(w, k);
      floorI = columnI.floor();
    };
    for (auto at = from, end = std::min(to, atI); at < end; ++at) {  // the values to i and j lie in k's column
      const std::int32_t k = *at;
      double& toI = rowI[Ix(k) - 1];
      toI = join(k, toI, rowJ[Ix(k) - 1]);
      columns_.Offer(k, toI, i);
    }
    for (auto at = std::max(from, atI + 1), end = std::min(to, atJ); at < end;
         ++at) {  // the value to j lies in k's column
      if (end - at > kAhead) __builtin_prefetch(&Cell(at[kAhead], i));
      const std::int32_t k = *at;
      double& toI = Cell(k, i);
      toI = join(k, toI, rowJ[Ix(k) - 1]);
      offerToI(k, toI);
    }
    for (auto at = std::max(from, atJ + 1); at < to; ++at) {
      if (to - at > kAhead) {
        __builtin_prefetch(&Cell(at[kAhead], i));
        __builtin_prefetch(&Cell(at[kAhead], j));
      }
      const std::int32_t k = *at;
      const std::span<double> row = Row(k);
      double& toI = row[Ix(i) - 1];
      toI = join(k, toI, row[Ix(j) - 1]);
      offerToI(k, toI);
    }
    return nearest;
  }

  // The same with the mirror: every value read lies in a row, side by side,
  // and each new value is stored in both copies.
  template <TSahnMethod M>
  TSahnNearest ComputeMirroredBy(const TSahnUpdate& shared, TAt from, TAt to) {
    const TSahnUpdate update = shared;
    const auto [i, j, atI, atJ, rowI, rowJ] = JoiningRows();
    // i's and j's values to the clusters above them.
    const std::span<double> aboveI = mirror_.Row(i);
    const std::span<const double> aboveJ = mirror_.Row(j);
    TSahnNearest nearest;  // of i, among these clusters
    for (auto at = from, end = std::min(to, atI); at < end; ++at) {
      const std::int32_t k = *at;
      double& toI = rowI[Ix(k) - 1];
      toI = JoinedValue<M>(update, k, toI, rowJ[Ix(k) - 1], nearest);
      mirror_.Cell(k, i) = toI;
    }
    for (auto at = std::max(from, atI + 1), end = std::min(to, atJ); at < end; ++at) {
      const std::int32_t k = *at;
      double& toI = aboveI[Ix(k - i - 1)];
      toI = JoinedValue<M>(update, k, toI, rowJ[Ix(k) - 1], nearest);
      Cell(k, i) = toI;
    }
    for (auto at = std::max(from, atJ + 1); at < to; ++at) {
      const std::int32_t k = *at;
      double& toI = aboveI[Ix(k - i - 1)];
      toI = JoinedValue<M>(update, k, toI, aboveJ[Ix(k - j - 1)], nearest);
      Cell(k, i) = toI;
    }
    return nearest;
  }

  // j leaves the active list: the last entry takes its place.
  void Leave(std::int32_t j) {
    const std::int32_t last = active_.back();
    moved_ = {last, static_cast<std::int32_t>(active_.size()) - 1};
    active_[Ix(place_[Ix(j)])] = last;
    place_[Ix(last)] = place_[Ix(j)];
    active_.pop_back();
    ascending_.erase(std::lower_bound(ascending_.begin(), ascending_.end(), j));
    left_[Ix(j)] = kGone;
  }

  // The smallest value of all and the clusters holding it, the first in the
  // walk's order first: the walk of the active list compares the clusters
  // that kept their neighbour first, then those searched again, each in the
  // order of the list before j left it.
  void ChooseSmallest() {
    const double g = std::min(kept_.value(), searched_.value());
    holders_.clear();
    if (kept_.value() == g) holders_.assign(kept_.otus().begin(), kept_.otus().end());
    const auto comparedFirst = static_cast<std::ptrdiff_t>(holders_.size());
    if (searched_.value() == g) holders_.insert(holders_.end(), searched_.otus().begin(), searched_.otus().end());
    const auto end = comparedFirst > 0 ? holders_.begin() + comparedFirst : holders_.end();
    const auto first = std::min_element(holders_.begin(), end, [this](std::int32_t a, std::int32_t b) {
      return PlaceBeforeLeave(a) < PlaceBeforeLeave(b);
    });
    if (first != end) std::iter_swap(holders_.begin(), first);
    neighbours_.ChooseSmallest(g, holders_);
  }

  // k's place in the active list before the last join's j left it.
  std::int32_t PlaceBeforeLeave(std::int32_t k) const { return k == moved_.otu ? moved_.from : place_[Ix(k)]; }

  // The nearest neighbour of r, which lost its own in the join into i. None
  // of its values to the others lies below its nearest value before the
  // join (its floor), so that a value to i below that makes i its nearest
  // neighbour, untied, and a value to i equal to it makes i its nearest
  // neighbour, tied where another cluster holds that value too: on data
  // full of ties, as when all values are equal, most searches end there,
  // or at the first other holder. Only a value to i above the floor needs
  // every value read.
  TSahnNearest NearestAgain(std::int32_t r, std::int32_t i, std::vector<std::int32_t>& columnHolders) {
    const double floor = neighbours_.LostFloor(r);
    const double toI = Cell(std::max(r, i), std::min(r, i));
    if (toI < floor) return {toI, i, false};
    if (toI == floor) return {toI, i, HoldersOf(r, toI, 2, columnHolders) == 2};
    return NearestOf(r, i, columnHolders);
  }

  // How many live clusters hold value v to r, counted up to upTo.
  // columnHolders is room for the holders of r's column's smallest value.
  std::int32_t HoldersOf(std::int32_t r, double v, std::int32_t upTo, std::vector<std::int32_t>& columnHolders) {
    std::int32_t count = HoldersIn(Row(r), 1, v, upTo);
    if (count == upTo) return count;
    if (mirrored_) return count + HoldersIn(mirror_.Row(r), r + 1, v, upTo - count);
    double columnSmallest = kSahnNoValue;
    if (columns_.Smallest(r, columnSmallest, columnHolders)) {
      const auto held = columnSmallest == v ? static_cast<std::int32_t>(columnHolders.size()) : 0;
      return std::min(upTo, count + held);
    }
    for (auto s = std::upper_bound(ascending_.begin(), ascending_.end(), r); s != ascending_.end() && count < upTo;
         ++s) {
      if (ascending_.end() - s > kAhead) __builtin_prefetch(&Cell(s[kAhead], r));
      if (Cell(*s, r) == v) ++count;
    }
    return count;
  }

  // How many of values, those to the clusters first, first + 1, ..., hold v
  // for a live cluster, counted up to upTo.
  std::int32_t HoldersIn(std::span<const double> values, std::int32_t first, double v, std::int32_t upTo) const {
    const double* const left = left_.data() + first;
    std::int32_t count = 0;
    for (std::size_t at = 0; at < values.size() && count < upTo; ++at) {
      if (values[at] == v && left[at] < 0) ++count;
    }
    return count;
  }

  // r's nearest neighbour among the live clusters, after the join into i:
  // where several hold its smallest value, i if it is one of them, else the
  // first in the active list.
  // columnHolders is room for the holders of r's column's smallest value.
  TSahnNearest NearestOf(std::int32_t r, std::int32_t i, std::vector<std::int32_t>& columnHolders) {
    const auto rank = [this, i](std::int32_t s) { return s == i ? -1 : place_[Ix(s)]; };
    TSahnNearest nearest;
    double columnSmallest = kSahnNoValue;
    if (mirrored_) {
      TakeSmallestOf(mirror_.Row(r), r + 1, nearest, rank);
    } else if (columns_.Smallest(r, columnSmallest, columnHolders)) {
      for (std::int32_t s : columnHolders) nearest.Take(columnSmallest, s, rank);
    } else {
      columns_.StartRead(r);
      for (auto s = std::upper_bound(ascending_.begin(), ascending_.end(), r); s != ascending_.end(); ++s) {
        if (ascending_.end() - s > kAhead) __builtin_prefetch(&Cell(s[kAhead], r));
        const double value = Cell(*s, r);
        columns_.Offer(r, value, *s);
        nearest.Take(value, *s, rank);
      }
    }
    TakeSmallestOf(Row(r), 1, nearest, rank);
    return nearest;
  }

  // The smallest of values, those to the clusters first, first + 1, ...
  // that are live, taken by nearest from each cluster holding it, unless
  // nearest holds a smaller one.
  template <class Rank>
  void TakeSmallestOf(std::span<const double> values, std::int32_t first, TSahnNearest& nearest, const Rank& rank) {
    const double* const left = left_.data() + first;
    const TSahnRowSmallest smallest = SahnRowSmallest(values.data(), left, values.size());
    if (!(smallest.value <= nearest.value)) return;
    const std::size_t start = smallest.firstBlock * kSahnBlock;
    const std::size_t end = smallest.blocksHolding == 1 ? std::min(values.size(), start + kSahnBlock) : values.size();
    ForEachHolder(values.subspan(start, end - start), smallest.value, [&](std::size_t at) {
      if (left[start + at] < 0) nearest.Take(smallest.value, first + static_cast<std::int32_t>(start + at), rank);
    });
  }

  double* cells_;  // the packed triangle of d: row k from k(k - 1)/2
  const TSahnOptions& options_;
  const TSahnMethodInfo& info_;
  std::int32_t n_;
  TSahnChains chains_;
  TSahnNeighbours neighbours_;
  std::vector<std::int32_t> active_;
  std::vector<std::int32_t> place_;  // by cluster: its place in the active list
  // The cluster that took j's place in the active list in the last join, and its place before.
  struct {
    std::int32_t otu = 0;
    std::int32_t from = 0;
  } moved_;
  std::vector<std::int32_t> ascending_;  // the live clusters in ascending order
  // By cluster number: the OTU heading the cluster, which names it.
  std::vector<std::int32_t> names_;
  // Whether the matrix has a transposed copy (mirror_) instead of the
  // columns' smallest values (columns_).
  bool mirrored_;
  TSahnMirror mirror_;
  TSahnColumnSmallest columns_;
  // Once this few clusters are left, the live ones move to the front of
  // the matrix, with a transposed copy, unless it has one already.
  const std::size_t frontFrom_;
  // By cluster, during a join: the value to the joined cluster; infinite for
  // the pair joined and the clusters that left. Kept only where no index
  // of the neighbours tells which clusters a join concerns.
  std::vector<double> joined_;
  bool keepJoined_ = true;
  // By cluster: what a search along a row takes in place of the value to it,
  // -infinity while it is live (the value itself), +infinity once it has
  // left.
  std::vector<double> left_;
  std::vector<std::int32_t> lost_;  // clusters whose neighbour was joined
  std::vector<TSearch> searches_;   // by place in lost_
  TSahnHolders kept_;               // of the smallest neighbour values of the others
  TSahnHolders searched_;           // of the smallest neighbour values of lost_
  std::vector<std::int32_t> holders_;
  // Sharing the work: the team (none for one thread), the join now made,
  // and the work of the pieces of a shared first search, join or search.
  const TSahnSharing sharing_;
  // Whether the first search reads eight values at a time.
  const bool eights_ = sharing_.firstSearchInEights && SahnRowSmallestWidths().back() == 8;
  TSahnTeamHold hold_{n_ >= sharing_.teamFrom ? sharing_.threads : 1};
  rtl::SpinningTeam* team_ = hold_.team();  // none once sharing no longer pays
  // The account of the shared rounds so far.
  static constexpr std::int32_t kRoundsAccounted = 64;
  std::chrono::nanoseconds roundsTook_{0};
  std::chrono::nanoseconds roundsAlone_{0};
  std::int32_t roundsAccounted_ = 0;
  TJoining joining_;
  std::int64_t percentStretch_ = -1;  // of PercentDone, when percent_ was worked out
  std::int32_t percent_ = 0;
  std::vector<TFirstRows> firstRows_;  // the parts of a shared first search
  std::vector<double> rowOne_;         // by OTU: its value to OTU 1, read by the parts
  const std::function<void(std::int32_t)> firstRowsPiece_ = [this](std::int32_t part) {
    SearchFirstRows(firstRows_[static_cast<std::size_t>(part)]);
  };
  const std::function<void(std::int32_t)> mirrorPiece_ = [this](std::int32_t piece) {
    mirror_.CopyPiece(cells_, piece);
  };
  std::vector<TPiece> pieces_;
  const std::function<void(std::int32_t)> passPiece_ = [this](std::int32_t piece) {
    PassOverPiece(pieces_[static_cast<std::size_t>(piece)]);
  };
  const std::function<void(std::int32_t)> searchPiece_ = [this](std::int32_t at) {
    TSearch& search = searches_[static_cast<std::size_t>(at)];
    search.nearest = NearestAgain(lost_[static_cast<std::size_t>(at)], joining_.i, search.columnHolders);
  };
};

}  // namespace

TSahnSharing SahnSharing() { return {.threads = rtl::WorkerLimit()}; }

TSahnDendrogram SahnClusterWithTieCheck(Sym_mx& d, const TSahnOptions& options, bool& tie,
                                        const TSahnSharing& sharing) {
  TSahnClustering clustering(d, options, sharing);
  return clustering.Run(tie);
}
