#pragma once
// 9999, the mark stored in place of a coefficient that cannot be computed
// (no character in common, a divisor of 0, an infinite distance). A matrix
// file holds no flag for it. The module that computed the coefficients knows
// which pairs it marked and says so; a module that reads a matrix cannot tell
// the mark from a value of 9999, and says that its input holds that value,
// which may be the mark, and what it does with it.
//
// A value that the matrix's header declares missing is neither the mark nor a
// value: a warning never counts it, whatever number it is (9999 too).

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

// What the cells of a matrix hold, for the words a warning names them by.
enum class TMarkedValues {
  Distances,     // between objects (OTUs)
  Similarities,  // between objects (OTUs)
  Covariances,   // of variables: covariances, and variances on the diagonal
  Correlations,  // of variables
  Data,          // rectangular data: a value of a row and a column
};

// Distances or similarities between objects: what a matrix of type 2 or 3
// holds for the modules that take it as such.
constexpr TMarkedValues ObjectValues(bool similarity) {
  return similarity ? TMarkedValues::Similarities : TMarkedValues::Distances;
}

// Cells of a matrix, counted as they come, the first few of each kind kept to
// be named: off the diagonal (pairs) and on it (selves).
class TMarkedPairs {
 public:
  // Counts cell (i, j): row i and column j; on the diagonal when i = j.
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

  // The cells in the words of what they hold, for instance
  //   objects:      "2 pairs of OTUs: (a, b), (a, c), and 1 OTU with itself: a"
  //   covariances:  "the covariance of 1 pair of variables: (a, b), and the variance of 1 variable: c"
  //   data:         "2 cells: (Homo, length), (Pan, Pan)"
  // A pair is named lower number first; a cell of data by its row and its
  // column. Without labels (null, or none stored) rows and columns are named
  // by number; data takes columnLabels for its columns.
  std::string Described(TMarkedValues values, const Label_mx* labels, const Label_mx* columnLabels = nullptr) const;
  // The cells as pairs and selves of OTUs.
  std::string Described(const Label_mx* labels) const { return Described(TMarkedValues::Distances, labels); }

 private:
  std::int64_t pairs_ = 0;
  std::int64_t selves_ = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> namedPairs_;  // as added: row, column
  std::vector<std::int32_t> namedSelves_;
  std::vector<std::pair<std::int32_t, std::int32_t>> namedCells_;  // pairs and selves in the order added
};

// What a module finds of the value 9999 in the cells it reads of a matrix.
// Cells holding the header's missing value are missing: neither marked nor
// values.
struct TMarkScan {
  TMarkScan() = default;
  // missingCode 0: nothing is missing.
  TMarkScan(std::int32_t missingCode, double declaredValue) : missing(missingCode != 0), missingValue(declaredValue) {}

  void Note(std::int32_t i, std::int32_t j, double value) {
    if (missing && !RealsDiffer(value, missingValue)) return;
    if (value == UndefinedCoefficient) marked.Add(i, j);
    if (value > largest) largest = value;
  }

  TMarkedPairs marked;                                        // the cells that hold 9999
  double largest = -std::numeric_limits<double>::infinity();  // the largest value read
  bool missing = false;                                       // the header declared a missing value
  double missingValue = NoMissingValue;
};

// The lower triangle of a symmetric matrix of order n, value(i, j) giving a
// cell, with the diagonal when the module reads it; scan says what is missing.
template <class Value>
TMarkScan ScanForMark(TMarkScan scan, std::int32_t n, bool withDiagonal, Value value) {
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t last = withDiagonal ? i : i - 1;
    for (std::int32_t j = 1; j <= last; ++j) scan.Note(i, j, value(i, j));
  }
  return scan;
}

inline TMarkScan ScanForMark(const Sym_mx& d, bool withDiagonal) {
  return ScanForMark(TMarkScan(d.missCode(), d.missValue()), d.n(), withDiagonal,
                     [&d](std::int32_t i, std::int32_t j) { return d.getxij(i, j); });
}

// A square matrix read from a lower triangle into both of its triangles.
inline TMarkScan ScanForMark(const Rect_mx& a, bool withDiagonal) {
  return ScanForMark(TMarkScan(a.missCode(), a.missValue()), a.rows(), withDiagonal,
                     [&a](std::int32_t i, std::int32_t j) { return a.getxij(i, j); });
}

// After a similarity module stored the mark for a coefficient: a listing line
// and a warning naming the pairs. Nothing when none holds it.
void WarnOfStoredMark(const TMarkedPairs& marked, const Label_mx* labels, std::string_view coefficient);

// What a module that reads a matrix does with 9999.
enum class TMarkUse {
  TakenAsValue,  // computes with it as with any other value
  Kept,          // leaves the cell as it is
};

// What a module knows of the matrix it warns of: what its cells hold, and
// the labels of its rows (objects or variables) and, for data, its columns.
struct TMarkedInput {
  TMarkedValues values = TMarkedValues::Distances;
  const Label_mx* labels = nullptr;
  const Label_mx* columnLabels = nullptr;
};

// The warning of a module that works on a matrix whose cells hold 9999: the
// cells named in the words of what they hold, what the value is among the
// others, and what the module does with it. Empty when no cell holds it (a
// cell holding the declared missing value holds none).
std::string MarkedInputWarning(const TMarkScan& scan, const TMarkedInput& input, TMarkUse use = TMarkUse::TakenAsValue);

// Before a module works on such a matrix: that warning as a listing line and
// a warning box. Nothing when no cell holds 9999.
void WarnOfMarkedInput(const TMarkScan& scan, const TMarkedInput& input, TMarkUse use = TMarkUse::TakenAsValue);
// The same for distances or similarities between objects.
void WarnOfMarkedInput(const TMarkScan& scan, const Label_mx* labels, bool similarity,
                       TMarkUse use = TMarkUse::TakenAsValue);
