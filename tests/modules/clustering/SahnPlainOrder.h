#pragma once
// The clustering with the tie check driven plainly, one step after the other
// in the order the algorithm is described: the first search (row 1, then rows
// 2 .. n-1, each followed by the minimum so far), then the joins, scanning
// the live clusters in the order of the active list, taking each value in
// turn and reading every value where it lies. The first search's rules are
// the clustering's own; a join's are written out here one value at a time,
// as the walk of the active list applies them, where the clustering applies
// them in memory order and settles equal values by places in the list.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "modules/clustering/sahnClustering.h"
#include "modules/clustering/sahnNeighbours.h"
#include "tests/modules/clustering/SahnMatrix.h"

namespace sahntest {

// The bookkeeping of a join, one value at a time in the order of the walk.
class PlainNeighbours : public TSahnNeighbours {
 public:
  using TSahnNeighbours::TSahnNeighbours;

  void StartJoin(std::int32_t i, std::int32_t j) {
    nnDist_[Ix(i)] = kSahnNoValue;
    g_ = kSahnNoValue;
    p_ = 0;
    tie_[Ix(i)] = false;
    tie_[Ix(j)] = false;
    tieG_ = false;
  }

  // Cluster k with its new value to i; true when k's nearest neighbour was i
  // or j and must be looked for again (it is i for now).
  bool TakeJoined(std::int32_t k, std::int32_t i, std::int32_t j, double value) {
    const bool lostNeighbour = nn_[Ix(k)] == i || nn_[Ix(k)] == j;
    if (lostNeighbour) tie_[Ix(k)] = false;
    if (nnDist_[Ix(i)] > value) {
      nnDist_[Ix(i)] = value;
      nn_[Ix(i)] = k;
      tie_[Ix(i)] = false;
    } else if (nnDist_[Ix(i)] == value && !MutualPair(k, i)) {
      tie_[Ix(i)] = true;
    }
    if (lostNeighbour || value < nnDist_[Ix(k)]) {
      nnDist_[Ix(k)] = value;
      nn_[Ix(k)] = i;
      tie_[Ix(k)] = false;
    }
    if (!lostNeighbour) CompareWithMinimum(k);
    return lostNeighbour;
  }

  // The value v between r, whose neighbour is looked for again, and s.
  void TakeAgain(std::int32_t r, std::int32_t s, double v) {
    if (nnDist_[Ix(r)] > v) {
      nnDist_[Ix(r)] = v;
      nn_[Ix(r)] = s;
      tie_[Ix(r)] = false;
    } else if (nnDist_[Ix(r)] == v && nn_[Ix(r)] != s) {
      tie_[Ix(r)] = true;
    }
  }

  void CompareWithMinimum(std::int32_t k) {
    if (nnDist_[Ix(k)] < g_) {
      g_ = nnDist_[Ix(k)];
      p_ = k;
      tieG_ = tie_[Ix(k)];
    } else if (nnDist_[Ix(k)] == g_ && !MutualPair(k, p_)) {
      tieG_ = true;
    }
  }
};

struct PlainOrderResult {
  TSahnDendrogram tree;
  bool tie = false;
};

class PlainOrderClustering {
 public:
  PlainOrderClustering(const Sym_mx& d, const TSahnOptions& options)
      : d_(Copy(d)), options_(options), n_(d.n()), chains_(n_), neighbours_(n_, options.tol) {
    for (std::int32_t k = 1; k <= n_; ++k) active_.push_back(k);
  }

  PlainOrderResult Run() {
    for (std::int32_t k = 2; k <= n_; ++k) neighbours_.TakeRowOne(k, D(1, k));
    neighbours_.FinishRowOne();
    for (std::int32_t r = 2; r < n_; ++r) {
      for (std::int32_t c = r + 1; c <= n_; ++c) neighbours_.TakeFirst(r, c, D(r, c));
      neighbours_.FoldFirst(r);
    }
    bool tie = false;
    while (active_.size() > 1) {
      tie = tie || neighbours_.tieG();
      Join();
    }
    return {chains_.Dendrogram(), tie};
  }

 private:
  template <class T>
  std::vector<T> Slots(T value) const {
    return std::vector<T>(static_cast<std::size_t>(n_) + 1, value);
  }
  static std::size_t Ix(std::int32_t k) { return static_cast<std::size_t>(k); }

  double D(std::int32_t a, std::int32_t b) const { return d_->getxij(a, b); }

  void Join() {
    const std::int32_t p = neighbours_.p();
    const std::int32_t i = std::min(p, neighbours_.nn(p));
    const std::int32_t j = std::max(p, neighbours_.nn(p));
    const std::int32_t ni = chains_.size(i);
    const std::int32_t nj = chains_.size(j);
    const double v = chains_.Join(i, j, neighbours_.g(), SahnMethodInfo(options_.method).centroid);
    const TSahnUpdate update(options_, v, ni, nj);
    neighbours_.StartJoin(i, j);
    std::vector<std::int32_t> research;
    std::size_t jPosition = 0;
    for (std::size_t a = 0; a < active_.size(); ++a) {
      const std::int32_t k = active_[a];
      if (k == j) jPosition = a;
      if (k == i || k == j) continue;
      const double value = update(D(k, i), D(k, j));
      d_->putxij(k, i, value);
      if (neighbours_.TakeJoined(k, i, j, value)) research.push_back(k);
    }
    active_[jPosition] = active_.back();
    active_.pop_back();
    for (std::int32_t r : research) {
      for (std::int32_t s : active_) {
        if (s != r) neighbours_.TakeAgain(r, s, D(r, s));
      }
      neighbours_.CompareWithMinimum(r);
    }
  }

  SymMatrix d_;
  TSahnOptions options_;
  std::int32_t n_;
  TSahnChains chains_;
  PlainNeighbours neighbours_;
  std::vector<std::int32_t> active_;
};

// The dendrogram and the tie flag of the plain clustering of d (left as it is).
inline PlainOrderResult SahnPlainOrder(const Sym_mx& d, const TSahnOptions& options) {
  return PlainOrderClustering(d, options).Run();
}

}  // namespace sahntest
