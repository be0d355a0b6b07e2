// The smallest values kept for each column of SAHN's working matrix, under
// the changes a join makes: when they claim to know a column's smallest
// value and its holders they must be right, and they must admit not knowing
// once the values they held are gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "modules/clustering/sahnColumnSmallest.h"

namespace {

// One column's values by cluster, changed at random as joins change them: a
// value changes (removed, then offered anew) or goes, and now and then the
// column is read whole again. Values are eighths, so that ties abound.
TEST(SahnColumnSmallest, KnowsTheSmallestValueAndItsHoldersOrSaysItDoesNot) {
  std::mt19937_64 random(20261212);
  std::uniform_int_distribution<int> eighth(0, 40);
  std::uniform_int_distribution<int> size(0, 30);
  std::uniform_int_distribution<int> step(0, 9);
  int known = 0;
  for (int run = 0; run < 300; ++run) {
    TSahnColumnSmallest columns(1);
    std::map<std::int32_t, double> column;
    const auto readWhole = [&] {
      columns.StartRead(1);
      for (const auto& [s, v] : column) columns.Offer(1, v, s);
    };
    for (std::int32_t s = 2; s < 2 + size(random); ++s) column[s] = eighth(random) / 8.0;
    readWhole();
    for (int change = 0; change < 60; ++change) {
      double value = 0;
      std::vector<std::int32_t> holders;
      const std::string where = "run " + std::to_string(run) + ", change " + std::to_string(change);
      if (columns.Smallest(1, value, holders)) {
        ++known;
        double smallest = kSahnNoValue;
        std::vector<std::int32_t> expected;
        for (const auto& [s, v] : column) smallest = std::min(smallest, v);
        for (const auto& [s, v] : column) {
          if (v == smallest) expected.push_back(s);
        }
        std::sort(holders.begin(), holders.end());
        ASSERT_EQ(value, smallest) << where;
        ASSERT_EQ(holders, expected) << where;
      }
      if (column.empty()) break;
      auto it = column.begin();
      std::advance(it, std::uniform_int_distribution<std::size_t>(0, column.size() - 1)(random));
      const int what = step(random);
      if (what == 0) {
        readWhole();
      } else if (what < 4) {
        columns.Remove(1, it->second, it->first);
        column.erase(it);
      } else {
        columns.Remove(1, it->second, it->first);
        it->second = eighth(random) / 8.0;
        columns.Offer(1, it->second, it->first);
      }
    }
  }
  EXPECT_GT(known, 1000);  // the check above ran, not only the admissions
}

}  // namespace
