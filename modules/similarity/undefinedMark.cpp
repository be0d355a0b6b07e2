/*
 * Collects the pairs of OTUs holding the 9999 mark and turns them into warnings. TMarkedPairs
 * counts every pair but keeps only the first kNamed to name, and Described renders the count, the
 * names and the rest. Each warning function writes one text to the listing and to a warning
 * message, and does nothing when no value is marked.
 */
#include "modules/similarity/undefinedMark.h"

#include <algorithm>

#include "matrix/Constu.h"

namespace {

// How many pairs a warning names.
constexpr std::size_t kNamed = 3;

// The listing line and the warning of one text.
void Warn(const std::string& text) {
  ListingWriteLine("Warning: " + text);
  ShowWarningMessage(text);
}

}  // namespace

// Every pair is counted, but only the first 3 are named, each lower OTU first: Add(5, 2) keeps (2,
// 5).
void TMarkedPairs::Add(std::int32_t i, std::int32_t j) {
  ++count_;
  if (named_.size() < kNamed) named_.emplace_back(std::min(i, j), std::max(i, j));
}

std::string TMarkedPairs::Described(const Label_mx* labels) const {
  const auto name = [labels](std::int32_t otu) { return labels ? labels->GetLabel(otu) : std::to_string(otu); };
  std::string text = std::to_string(count_) + (count_ == 1 ? " pair of OTUs: " : " pairs of OTUs: ");
  for (std::size_t k = 0; k < named_.size(); ++k) {
    if (k > 0) text += ", ";
    text += "(" + name(named_[k].first) + ", " + name(named_[k].second) + ")";
  }
  const std::int64_t more = count_ - static_cast<std::int64_t>(named_.size());
  if (more > 0) text += " and " + std::to_string(more) + " more";
  return text;
}

TMarkedPairs MarkedPairsOf(const Sym_mx& d) {
  TMarkedPairs pairs;
  // Only the strict lower triangle is scanned, so each pair is noted once and the diagonal never;
  // a 1 x 1 matrix gives none.
  for (std::int32_t i = 2; i <= d.n(); ++i) {
    for (std::int32_t j = 1; j < i; ++j) pairs.Note(i, j, d.getxij(i, j));
  }
  return pairs;
}

void WarnOfStoredMark(const TMarkedPairs& pairs, const Label_mx* labels, std::string_view coefficient) {
  if (pairs.count() == 0) return;
  Warn(std::string(coefficient) + " could not be computed for " + pairs.Described(labels) +
       "; stored as 9999, which clustering takes as a value");
}

void WarnOfMarkedInput(const TMarkedPairs& pairs, const Label_mx* labels, bool similarity) {
  if (pairs.count() == 0) return;
  Warn("The input holds 9999 (a coefficient that could not be computed) for " + pairs.Described(labels) +
       (similarity ? "; taken as the largest similarity, these pairs are joined first"
                   : "; taken as the largest distance, these pairs are joined last"));
}

void WarnOfMarkedDiagonal(const Sym_mx& d, const Label_mx* labels) {
  std::int64_t count = 0;
  std::string named;
  for (std::int32_t i = 1; i <= d.n(); ++i) {
    if (d.getxij(i, i) != UndefinedCoefficient) continue;
    // Every marked diagonal value is counted and only the first 3 named: 5 marked OTUs name 3 and
    // add " and 2 more".
    if (++count <= static_cast<std::int64_t>(kNamed)) {
      named += (named.empty() ? "" : ", ") + (labels ? labels->GetLabel(i) : std::to_string(i));
    }
  }
  if (count == 0) return;
  // With fewer than 3 marked OTUs this is negative and no suffix is added.
  const std::int64_t more = count - static_cast<std::int64_t>(kNamed);
  Warn("The input's diagonal holds 9999 (a coefficient that could not be computed) for " + std::to_string(count) +
       (count == 1 ? " OTU: " : " OTUs: ") + named + (more > 0 ? " and " + std::to_string(more) + " more" : "") +
       "; the branch lengths take it as a value");
}
