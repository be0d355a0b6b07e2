#include "matrix/UndefinedMark.h"

#include <algorithm>

#include "matrix/Constu.h"
#include "rtl/Convert.h"

namespace {

// How many pairs, and how many OTUs with themselves, a warning names.
constexpr std::size_t kNamed = 3;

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

}  // namespace

void TMarkedPairs::Add(std::int32_t i, std::int32_t j) {
  if (i == j) {
    ++selves_;
    if (namedSelves_.size() < kNamed) namedSelves_.push_back(i);
    return;
  }
  ++pairs_;
  if (namedPairs_.size() < kNamed) namedPairs_.emplace_back(std::min(i, j), std::max(i, j));
}

std::string TMarkedPairs::Described(const Label_mx* labels) const {
  const auto name = [labels](std::int32_t otu) { return labels ? labels->GetLabel(otu) : std::to_string(otu); };
  std::string text;
  if (pairs_ > 0) {
    text = std::to_string(pairs_) + (pairs_ == 1 ? " pair of OTUs: " : " pairs of OTUs: ") +
           NamedList(namedPairs_, pairs_, [&name](const std::pair<std::int32_t, std::int32_t>& pair) {
             return "(" + name(pair.first) + ", " + name(pair.second) + ")";
           });
  }
  if (selves_ > 0) {
    if (!text.empty()) text += ", and ";
    text += std::to_string(selves_) + (selves_ == 1 ? " OTU with itself: " : " OTUs with themselves: ") +
            NamedList(namedSelves_, selves_, name);
  }
  return text;
}

void WarnOfStoredMark(const TMarkedPairs& marked, const Label_mx* labels, std::string_view coefficient) {
  if (marked.empty()) return;
  Warn(std::string(coefficient) + " could not be computed for " + marked.Described(labels) +
       "; stored as 9999, which clustering takes as a value");
}

void WarnOfMarkedInput(const TMarkScan& scan, const Label_mx* labels, bool similarity, TMarkUse use) {
  if (scan.marked.empty()) return;
  std::string text = "The input holds the value 9999, which may mark a coefficient that could not be computed, for " +
                     scan.marked.Described(labels) + "; ";
  if (use == TMarkUse::Kept) {
    text += "kept as 9999: it is not a value to transform";
  } else if (scan.largest > UndefinedCoefficient) {
    text += std::string("taken as a value, not the largest: the input holds ") +
            (similarity ? "similarities" : "distances") + " up to " + rtl::FloatToStr(scan.largest);
  } else {
    text += std::string("taken as a value, the largest ") + (similarity ? "similarity" : "distance") + " of the input";
  }
  Warn(text);
}
