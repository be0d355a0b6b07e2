#pragma once
// A transposed copy of SAHN's working matrix, for clusterings small enough
// to afford a second copy. The matrix is a packed lower triangle: a
// cluster's values to the clusters with lower numbers lie side by side in its
// row, those to the clusters with higher numbers a row apart each. The copy
// holds the latter side by side too, so that a join and a search for a
// nearest neighbour read nothing but runs of values.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "modules/clustering/sahnLanes.h"

class TSahnMirror {
 public:
  // The columns of the packed triangle of n OTUs at cells (row k from
  // k(k - 1)/2), copied as rows into memory of the copy's own.
  void Build(const double* cells, std::int32_t n) {
    Prepare(n);
    for (std::int32_t piece = 0; piece < Pieces(); ++piece) CopyPiece(cells, piece);
  }

  // The same in pieces, each of which may be copied on a thread of its own:
  // Prepare, then CopyPiece for pieces 0 .. Pieces() - 1 in any order. The
  // copy goes into storage, room for n(n - 1)/2 values apart from the
  // triangle, where given, else into memory of its own.
  void Prepare(std::int32_t n, double* storage = nullptr) {
    n_ = n;
    if (storage == nullptr) {
      // Every value is written by the pieces.
      owned_ = std::make_unique_for_overwrite<double[]>(n > 1 ? Ix(n) * Ix(n - 1) / 2 : 0);
      storage = owned_.get();
    }
    values_ = storage;
  }
  std::int32_t Pieces() const { return n_ > 1 ? (n_ - 2) / kBlock + 1 : 0; }
  // Columns 1 + piece·kBlock .. (piece + 1)·kBlock, block by block down the
  // rows below them.
  void CopyPiece(const double* cells, std::int32_t piece) {
    const std::int32_t c0 = 1 + piece * kBlock;
    const std::int32_t c1 = std::min(n_ - 1, c0 + kBlock - 1);
    for (std::int32_t h0 = c0 + 1; h0 <= n_; h0 += kBlock) {
      const std::int32_t h1 = std::min(n_, h0 + kBlock - 1);
      CopyBlock(cells, h0, h1, c0, std::min(h1 - 1, c1));
    }
  }

  // r's values to the OTUs r + 1 .. n, in that order.
  std::span<double> Row(std::int32_t r) { return {values_ + Start(r), Ix(n_ - r)}; }
  // The value between r and s > r.
  double& Cell(std::int32_t r, std::int32_t s) { return values_[Start(r) + Ix(s - r - 1)]; }

 private:
  // Blocks of rows and columns small enough that the rows read and the
  // rows written stay in the cache together.
  static constexpr std::int32_t kBlock = 32;

  static std::size_t Ix(std::int32_t k) { return static_cast<std::size_t>(k); }
  // Where row r starts: after rows 1 .. r - 1 of n - 1 .. n - r + 1 values.
  std::size_t Start(std::int32_t r) const { return Ix(r - 1) * Ix(n_) - Ix(r - 1) * Ix(r) / 2; }

  // The cells (h, c) of rows h0 .. h1 and columns c0 .. c1 that lie below
  // the diagonal (c1 < h1), two rows by two columns at a time where all
  // four do: a pair of values read side by side from each row is stored as
  // a pair in each column's copy.
  void CopyBlock(const double* cells, std::int32_t h0, std::int32_t h1, std::int32_t c0, std::int32_t c1) {
    const auto cell = [cells](std::int32_t h, std::int32_t c) { return cells + Ix(h) * Ix(h - 1) / 2 + Ix(c - 1); };
    std::int32_t c = c0;
    for (; c + 1 <= c1; c += 2) {
      double* const first = &values_[Start(c)];       // at h - c - 1
      double* const second = &values_[Start(c + 1)];  // at h - c - 2
      std::int32_t h = std::max(h0, c + 1);
      if (h == c + 1) {  // row c + 1 holds only column c of the two
        first[0] = *cell(h, c);
        ++h;
      }
      for (; h + 1 <= h1; h += 2) {
        const TLanes upper = LoadLanes(cell(h, c));
        const TLanes lower = LoadLanes(cell(h + 1, c));
        const TLanes toFirst = __builtin_shufflevector(upper, lower, 0, 2);
        const TLanes toSecond = __builtin_shufflevector(upper, lower, 1, 3);
        std::memcpy(first + Ix(h - c - 1), &toFirst, sizeof toFirst);
        std::memcpy(second + Ix(h - c - 2), &toSecond, sizeof toSecond);
      }
      if (h <= h1) {
        first[Ix(h - c - 1)] = cell(h, c)[0];
        second[Ix(h - c - 2)] = cell(h, c)[1];
      }
    }
    if (c == c1) {
      double* const row = &values_[Start(c)];
      for (std::int32_t h = std::max(h0, c + 1); h <= h1; ++h) row[Ix(h - c - 1)] = *cell(h, c);
    }
  }

  std::int32_t n_ = 0;
  double* values_ = nullptr;
  std::unique_ptr<double[]> owned_;
};
