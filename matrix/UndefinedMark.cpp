#include "matrix/UndefinedMark.h"

#include <algorithm>
#include <array>

#include "matrix/Constu.h"
#include "rtl/Convert.h"

namespace {

// How many pairs, and how many cells on the diagonal, a warning names.
constexpr std::size_t kNamed = 3;

// The words for the cells of one kind of matrix: for one and for several,
// what stands before the count and the noun after it, off the diagonal and
// on it; what its values are; and what 9999 may stand for in it.
struct TCellWords {
  std::array<const char*, 2> pairPrefix;
  std::array<const char*, 2> pairNoun;
  std::array<const char*, 2> selfPrefix;
  std::array<const char*, 2> selfNoun;
  std::array<const char*, 2> value;
  const char* marked;
};

// In the order of TMarkedValues. Data have no diagonal: a cell of theirs is
// named by its row and its column.
constexpr std::array<TCellWords, 5> kCellWords = {{
    {{"", ""},
     {"pair of OTUs", "pairs of OTUs"},
     {"", ""},
     {"OTU with itself", "OTUs with themselves"},
     {"distance", "distances"},
     "coefficient"},
    {{"", ""},
     {"pair of OTUs", "pairs of OTUs"},
     {"", ""},
     {"OTU with itself", "OTUs with themselves"},
     {"similarity", "similarities"},
     "coefficient"},
    {{"the covariance of ", "the covariances of "},
     {"pair of variables", "pairs of variables"},
     {"the variance of ", "the variances of "},
     {"variable", "variables"},
     {"variance or covariance", "variances and covariances"},
     "value"},
    {{"the correlation of ", "the correlations of "},
     {"pair of variables", "pairs of variables"},
     {"the correlation of ", "the correlations of "},
     {"variable with itself", "variables with themselves"},
     {"correlation", "correlations"},
     "coefficient"},
    {{"", ""}, {"cell", "cells"}, {"", ""}, {"cell", "cells"}, {"value", "values"}, "value"},
}};

const TCellWords& WordsFor(TMarkedValues values) { return kCellWords[static_cast<std::size_t>(values)]; }

// The word for a count of one, or for any other count.
const char* Number(const std::array<const char*, 2>& words, std::int64_t count) { return words[count == 1 ? 0 : 1]; }

// The listing line and the warning of one text.
void Warn(const std::string& text) {
  ListingWriteLine("Warning: " + text);
  ShowWarningMessage(text);
}

// "(a, b), (a, c)" or "a, b", then " and 9 more" for those not named.
template <class Item, class Name>
std::string NamedList(const std::vector<Item>& named, std::int64_t count, Name name) {
  std::string text;
  for (std::size_t k = 0; k < named.size(); ++k) text += (k > 0 ? ", " : "") + name(named[k]);
  const std::int64_t more = count - static_cast<std::int64_t>(named.size());
  if (more > 0) text += " and " + std::to_string(more) + " more";
  return text;
}

// "2 pairs of OTUs: (a, b), (a, c)", the prefix and noun as many says.
template <class Item, class Name>
std::string CountedList(const std::array<const char*, 2>& prefix, const std::array<const char*, 2>& noun,
                        const std::vector<Item>& named, std::int64_t count, Name name) {
  return std::string(Number(prefix, count)) + std::to_string(count) + " " + Number(noun, count) + ": " +
         NamedList(named, count, name);
}

}  // namespace

void TMarkedPairs::Add(std::int32_t i, std::int32_t j) {
  if (namedCells_.size() < kNamed) namedCells_.emplace_back(i, j);
  if (i == j) {
    ++selves_;
    if (namedSelves_.size() < kNamed) namedSelves_.push_back(i);
    return;
  }
  ++pairs_;
  if (namedPairs_.size() < kNamed) namedPairs_.emplace_back(i, j);
}

std::string TMarkedPairs::Described(TMarkedValues values, const Label_mx* labels, const Label_mx* columnLabels) const {
  const TCellWords& words = WordsFor(values);
  const auto name = [](const Label_mx* list, std::int32_t k) { return list ? list->GetLabel(k) : std::to_string(k); };
  if (values == TMarkedValues::Data) {
    return CountedList(words.pairPrefix, words.pairNoun, namedCells_, pairs_ + selves_,
                       [&](const std::pair<std::int32_t, std::int32_t>& cell) {
                         return "(" + name(labels, cell.first) + ", " + name(columnLabels, cell.second) + ")";
                       });
  }
  std::string text;
  if (pairs_ > 0) {
    text = CountedList(words.pairPrefix, words.pairNoun, namedPairs_, pairs_,
                       [&](const std::pair<std::int32_t, std::int32_t>& pair) {
                         const auto [low, high] = std::minmax(pair.first, pair.second);
                         return "(" + name(labels, low) + ", " + name(labels, high) + ")";
                       });
  }
  if (selves_ > 0) {
    if (!text.empty()) text += ", and ";
    text += CountedList(words.selfPrefix, words.selfNoun, namedSelves_, selves_,
                        [&](std::int32_t k) { return name(labels, k); });
  }
  return text;
}

void WarnOfStoredMark(const TMarkedPairs& marked, const Label_mx* labels, std::string_view coefficient) {
  if (marked.empty()) return;
  Warn(std::string(coefficient) + " could not be computed for " + marked.Described(labels) +
       "; stored as 9999, which clustering takes as a value");
}

std::string MarkedInputWarning(const TMarkScan& scan, const TMarkedInput& input, TMarkUse use) {
  if (scan.marked.empty()) return {};
  const TCellWords& words = WordsFor(input.values);
  std::string text = "The input holds the value 9999, which may mark a " + std::string(words.marked) +
                     " that could not be computed, for " +
                     scan.marked.Described(input.values, input.labels, input.columnLabels) + "; ";
  if (use == TMarkUse::Kept) {
    text += "kept as 9999: it is not a value to transform";
  } else if (scan.largest > UndefinedCoefficient) {
    text += std::string("taken as a value, not the largest: the input holds ") + words.value[1] + " up to " +
            rtl::FloatToStr(scan.largest);
  } else {
    text += std::string("taken as a value, the largest ") + words.value[0] + " of the input";
  }
  return text;
}

void WarnOfMarkedInput(const TMarkScan& scan, const TMarkedInput& input, TMarkUse use) {
  const std::string text = MarkedInputWarning(scan, input, use);
  if (!text.empty()) Warn(text);
}

void WarnOfMarkedInput(const TMarkScan& scan, const Label_mx* labels, bool similarity, TMarkUse use) {
  WarnOfMarkedInput(scan, {ObjectValues(similarity), labels}, use);
}
