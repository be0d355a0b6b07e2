#pragma once
// 9999, the mark stored in place of a coefficient that cannot be computed
// (no character in common, a divisor of 0, an infinite distance). A matrix
// holds no flag for it, so the clustering modules would take it as a value:
// the modules that store it and those that read it say so in the listing and
// in a warning.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "matrix/Matrixob.h"

inline constexpr double UndefinedCoefficient = 9999;

// The pairs of OTUs that hold the mark, counted as they come, the first few
// kept to be named.
class TMarkedPairs {
 public:
  // Counts (i, j) when value is the mark; a pair is named lower OTU first.
  void Note(std::int32_t i, std::int32_t j, double value) {
    if (value == UndefinedCoefficient) Add(i, j);
  }
  std::int64_t count() const { return count_; }
  // "1 pair of OTUs: (ant, lob)", "12 pairs of OTUs: (a, b), (a, c), (b, c) and 9 more";
  // OTUs without labels (or labels null) are named by number.
  std::string Described(const Label_mx* labels) const;

 private:
  void Add(std::int32_t i, std::int32_t j);

  std::int64_t count_ = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> named_;
};

// The off-diagonal pairs of a similarity or dissimilarity matrix that hold the mark.
TMarkedPairs MarkedPairsOf(const Sym_mx& d);

// After a similarity module stored the mark for a coefficient: a listing line
// and a warning naming the pairs. Nothing when no pair holds it.
void WarnOfStoredMark(const TMarkedPairs& pairs, const Label_mx* labels, std::string_view coefficient);

// Before a clustering module works on a matrix that holds the mark: a listing
// line and a warning naming the pairs and what becomes of them (joined first
// as similarities, last as dissimilarities). Nothing when no pair holds it.
void WarnOfMarkedInput(const TMarkedPairs& pairs, const Label_mx* labels, bool similarity);

// Before a clustering module that reads the diagonal (NJOIN's branch lengths)
// works on a matrix whose diagonal holds the mark: a listing line and a
// warning naming the first OTUs. Nothing when no diagonal value is the mark.
void WarnOfMarkedDiagonal(const Sym_mx& d, const Label_mx* labels);
