#pragma once
// 9999, the mark stored in place of a coefficient that cannot be computed
// (no character in common, a divisor of 0, an infinite distance). A matrix
// file holds no flag for it. The module that computed the coefficients knows
// which pairs it marked and says so; a module that reads a similarity or
// distance matrix cannot tell the mark from a value of 9999, and says that
// its input holds that value, which may be the mark, and what it does with it.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "matrix/Matrixob.h"

inline constexpr double UndefinedCoefficient = 9999;

// What a coefficient's computation gives for a pair it cannot compute: not a
// number. The module stores the mark in its place (TMarkedPairs::Stored).
inline constexpr double NotComputed = std::numeric_limits<double>::quiet_NaN();

// Pairs of OTUs, and OTUs with themselves (the diagonal), counted as they
// come, the first few of each kept to be named.
class TMarkedPairs {
 public:
  // Counts (i, j): a pair of OTUs, named lower OTU first, or an OTU with
  // itself when i = j.
  void Add(std::int32_t i, std::int32_t j);

  // The value to store for (i, j): the mark, counted, in place of a
  // coefficient that was not computed; any other value as it is.
  double Stored(std::int32_t i, std::int32_t j, double value) {
    if (!std::isnan(value)) return value;
    Add(i, j);
    return UndefinedCoefficient;
  }

  bool empty() const { return pairs_ == 0 && selves_ == 0; }
  std::int64_t pairs() const { return pairs_; }
  std::int64_t selves() const { return selves_; }

  // "1 pair of OTUs: (ant, lob)", "12 pairs of OTUs: (a, b), (a, c), (b, c)
  // and 9 more", "2 pairs of OTUs: (a, b), (a, c), and 1 OTU with itself: a";
  // OTUs without labels (or labels null) are named by number.
  std::string Described(const Label_mx* labels) const;

 private:
  std::int64_t pairs_ = 0;
  std::int64_t selves_ = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> namedPairs_;
  std::vector<std::int32_t> namedSelves_;
};

// What a module finds of the value 9999 in the cells it reads of a similarity
// or distance matrix.
struct TMarkScan {
  void Note(std::int32_t i, std::int32_t j, double value) {
    if (value == UndefinedCoefficient) marked.Add(i, j);
    if (value > largest) largest = value;
  }

  TMarkedPairs marked;                                        // the cells that hold 9999
  double largest = -std::numeric_limits<double>::infinity();  // the largest value read
};

// The lower triangle of a symmetric matrix of order n, value(i, j) giving a
// cell, with the diagonal when the module reads it.
template <class Value>
TMarkScan ScanForMark(std::int32_t n, bool withDiagonal, Value value) {
  TMarkScan scan;
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t last = withDiagonal ? i : i - 1;
    for (std::int32_t j = 1; j <= last; ++j) scan.Note(i, j, value(i, j));
  }
  return scan;
}

inline TMarkScan ScanForMark(const Sym_mx& d, bool withDiagonal) {
  return ScanForMark(d.n(), withDiagonal, [&d](std::int32_t i, std::int32_t j) { return d.getxij(i, j); });
}

// A square matrix read from a lower triangle into both of its triangles.
inline TMarkScan ScanForMark(const Rect_mx& a, bool withDiagonal) {
  return ScanForMark(a.rows(), withDiagonal, [&a](std::int32_t i, std::int32_t j) { return a.getxij(i, j); });
}

// After a similarity module stored the mark for a coefficient: a listing line
// and a warning naming the pairs. Nothing when none holds it.
void WarnOfStoredMark(const TMarkedPairs& marked, const Label_mx* labels, std::string_view coefficient);

// What a module that reads a similarity or distance matrix does with 9999.
enum class TMarkUse {
  TakenAsValue,  // computes with it as with any other value
  Kept,          // leaves the cell as it is
};

// Before a module works on a matrix whose cells hold 9999: a listing line and
// a warning naming the pairs, what the value is among the others, and what
// the module does with it. Nothing when no cell holds it.
void WarnOfMarkedInput(const TMarkScan& scan, const Label_mx* labels, bool similarity,
                       TMarkUse use = TMarkUse::TakenAsValue);
