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

// Three columns' values by cluster, changed at random as joins change them:
// a cluster's values change in every column (marked changed, then offered
// anew) or go, and now and then a column is read whole again. Values are
// eighths, so that ties abound.
TEST(SahnColumnSmallest, KnowsTheSmallestValueAndItsHoldersOrSaysItDoesNot) {
  constexpr std::int32_t kColumns = 3;
  constexpr std::int32_t kClusters = 40;
  std::mt19937_64 random(20261212);
  std::uniform_int_distribution<int> eighth(0, 40);
  std::uniform_int_distribution<int> size(0, 30);
  std::uniform_int_distribution<int> step(0, 9);
  std::uniform_int_distribution<std::int32_t> anyColumn(1, kColumns);
  int known = 0;
  for (int run = 0; run < 300; ++run) {
    TSahnColumnSmallest columns(kClusters);
    std::map<std::int32_t, std::map<std::int32_t, double>> values;  // by cluster, by column
    const auto readWhole = [&](std::int32_t c) {
      columns.StartRead(c);
      for (const auto& [s, byColumn] : values) columns.Offer(c, byColumn.at(c), s);
    };
    for (std::int32_t s = kColumns + 1; s < kColumns + 1 + size(random); ++s) {
      for (std::int32_t c = 1; c <= kColumns; ++c) values[s][c] = eighth(random) / 8.0;
    }
    for (std::int32_t c = 1; c <= kColumns; ++c) readWhole(c);
    for (int change = 0; change < 60; ++change) {
      const std::int32_t c = anyColumn(random);
      double value = 0;
      std::vector<std::int32_t> holders;
      const std::string where = "run " + std::to_string(run) + ", change " + std::to_string(change);
      if (columns.Smallest(c, value, holders)) {
        ++known;
        double smallest = kSahnNoValue;
        std::vector<std::int32_t> expected;
        for (const auto& [s, byColumn] : values) smallest = std::min(smallest, byColumn.at(c));
        for (const auto& [s, byColumn] : values) {
          if (byColumn.at(c) == smallest) expected.push_back(s);
        }
        std::sort(holders.begin(), holders.end());
        ASSERT_EQ(value, smallest) << where;
        ASSERT_EQ(holders, expected) << where;
      }
      if (values.empty()) break;
      auto it = values.begin();
      std::advance(it, std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random));
      const int what = step(random);
      if (what == 0) {
        readWhole(c);
      } else if (what < 4) {
        columns.Changed(it->first);
        values.erase(it);
      } else {
        columns.Changed(it->first);
        for (auto& [column, v] : it->second) {
          v = eighth(random) / 8.0;
          columns.Offer(column, v, it->first);
        }
      }
    }
  }
  EXPECT_GT(known, 1000);  // the check above ran, not only the admissions
}

}  // namespace
