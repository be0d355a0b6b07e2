// One SAHN clustering with the tie check: the eight update formulas, the
// choice of the pair to join, ties, level truncation and refused values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "matrix/Constu.h"
#include "modules/clustering/sahnClustering.h"
#include "modules/clustering/sahnMirror.h"
#include "modules/clustering/sahnRowSmallest.h"
#include "modules/clustering/sahnTiedTrees.h"
#include "rtl/Convert.h"
#include "shell/Progress.h"
#include "tests/modules/clustering/SahnTestSupport.h"

namespace {

using namespace sahntest;

struct UpdateCase {
  const char* name;
  TSahnMethod method;
  double beta, v, x, y;
  std::int32_t ni, nj;
  double expected;
};

class SahnUpdateTable : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(SahnUpdateTable, GivesTheValueToTheJoinedCluster) {
  const UpdateCase& c = GetParam();
  const TSahnOptions options{c.method, c.beta, 0.0};
  EXPECT_NEAR(TSahnUpdate(options, c.v, c.ni, c.nj)(c.x, c.y), c.expected, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, SahnUpdateTable,
    ::testing::Values(
        UpdateCase{"WpgmaMean", TSahnMethod::Wpgma, 0, 2, 3, 5, 1, 3, 4},
        UpdateCase{"UpgmaWeighsBySize", TSahnMethod::Upgma, 0, 2, 3, 5, 1, 3, 4.5},
        UpdateCase{"SingleSmaller", TSahnMethod::Single, 0, 2, 3, 5, 1, 3, 3},
        UpdateCase{"CompleteLarger", TSahnMethod::Complete, 0, 2, 3, 5, 1, 3, 5},
        UpdateCase{"WpgmcMedian", TSahnMethod::Wpgmc, 0, 2, 3, 5, 1, 3, 4},
        UpdateCase{"WpgmcNegativeSquareGivesZero", TSahnMethod::Wpgmc, 0, 4, 1, 1, 1, 1, 0},
        UpdateCase{"UpgmcCentroid", TSahnMethod::Upgmc, 0, 2, 3, 5, 1, 3, 4.5},
        UpdateCase{"UpgmcNegativeSquareGivesZero", TSahnMethod::Upgmc, 0, 4, 1, 1, 1, 1, 0},
        UpdateCase{"WpgmsOnSimilarities", TSahnMethod::Wpgms, 0, -0.5, -0.3, -0.6, 1, 1, -0.9 / std::sqrt(3.0)},
        UpdateCase{"WpgmsJoinAtSimilarityMinusOneGivesZero", TSahnMethod::Wpgms, 0, 1, -0.3, -0.6, 1, 1, 0},
        UpdateCase{"FlexiNegativeBetaAlpha0_625", TSahnMethod::Flexi, -0.25, 2, 3, 5, 1, 1, 4.5},
        UpdateCase{"FlexiPositiveBeta", TSahnMethod::Flexi, 0.5, 2, 3, 5, 1, 1, 3}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SahnMethods, KnowTheirKeywordsAndProperties) {
  const struct {
    const char* keyword;
    bool centroid, membersOnly;
  } table[] = {{"COMPLETE", false, true}, {"FLEXI", false, false}, {"SINGLE", false, true}, {"UPGMA", false, true},
               {"UPGMC", true, false},    {"WPGMA", false, false}, {"WPGMC", true, false},  {"WPGMS", true, false}};
  for (const auto& row : table) {
    const auto info = SahnMethodOf(row.keyword);
    ASSERT_TRUE(info) << row.keyword;
    EXPECT_EQ(info->centroid, row.centroid) << row.keyword;
    EXPECT_EQ(info->membersOnly, row.membersOnly) << row.keyword;
    EXPECT_EQ(SahnMethodInfo(info->method).name, row.keyword);
  }
  EXPECT_FALSE(SahnMethodOf("upgma"));
  EXPECT_FALSE(SahnMethodOf(""));
}

// The methods that claim a join brings no cluster nearer to its neighbour
// (the clustering then skips looking at the others), and those that claim
// the new value lies between the pair's (the clustering then skips checking
// its range), keep those claims through rounding: equal values, values of
// either sign and far apart in size, next to the largest allowed, and
// clusters of many members.
TEST(SahnMethods, ClaimedBoundsOfTheNewValueHoldThroughRounding) {
  std::mt19937_64 random(20261212);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::uniform_int_distribution<std::int32_t> members(1, 5'000'000);
  const auto anyValue = [&] { return std::ldexp(mantissa(random), exponent(random)); };
  const auto nearLargest = [&] { return mantissa(random) < 0 ? -8.99e200 : std::nextafter(9e200, 0.0); };
  int checked = 0;
  for (const TSahnMethodInfo& info : kSahnMethods) {
    const bool between = SahnStaysBetween(info.method);
    if (!info.neverNearer && !between) continue;
    for (int draw = 0; draw < 200'000; ++draw) {
      const double x = draw % 5 == 4 ? nearLargest() : anyValue();
      const double y = draw % 3 == 0 ? x : draw % 3 == 1 ? std::nextafter(x, 0.0) : anyValue();
      const double v = std::min(x, y) - std::fabs(anyValue());  // a join is made at the smallest value
      const TSahnUpdate update({info.method, 0.0, 0.0}, v, members(random), members(random));
      if (info.neverNearer) {
        ASSERT_GE(update(x, y), std::min(x, y)) << info.name << " x " << x << " y " << y;
      }
      if (between) {
        ASSERT_LE(update(x, y), std::max(x, y)) << info.name << " x " << x << " y " << y;
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 4 * 200'000);  // SINGLE, COMPLETE, UPGMA, WPGMA
}

// Every method and setting whose join must always take the smallest pair.
struct OracleCase {
  const char* name;
  TSahnMethod method;
  double beta;
  bool similarities;  // negated cosines instead of distances
};

class SahnAgainstBruteForce : public ::testing::TestWithParam<OracleCase> {};

TEST_P(SahnAgainstBruteForce, AlwaysJoinsTheSmallestPair) {
  const OracleCase& c = GetParam();
  const TSahnOptions options{c.method, c.beta, 0.0};
  std::mt19937_64 random(20261210);
  std::uniform_int_distribution<std::int32_t> size(4, 14);
  std::uniform_int_distribution<int> dims(2, 4);
  for (int set = 0; set < 300; ++set) {
    const std::int32_t n = size(random);
    const SymMatrix d = c.similarities ? RandomNegatedCosines(random, n) : RandomEuclidean(random, n, dims(random));
    const Cophenetic expected = BruteForceCophenetic(d, options);
    SymMatrix work = Copy(d);
    bool tie = true;
    const TSahnDendrogram tree = SahnClusterWithTieCheck(work, options, tie);
    ASSERT_EQ(tree.order.size(), static_cast<std::size_t>(n));
    ExpectSameCophenetic(CopheneticOf(tree), expected, 1e-12, std::string(c.name) + " set " + std::to_string(set));
    EXPECT_FALSE(tie) << "set " << set;
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, SahnAgainstBruteForce,
                         ::testing::Values(OracleCase{"Single", TSahnMethod::Single, 0, false},
                                           OracleCase{"Complete", TSahnMethod::Complete, 0, false},
                                           OracleCase{"Upgma", TSahnMethod::Upgma, 0, false},
                                           OracleCase{"Wpgma", TSahnMethod::Wpgma, 0, false},
                                           OracleCase{"Upgmc", TSahnMethod::Upgmc, 0, false},
                                           OracleCase{"Wpgmc", TSahnMethod::Wpgmc, 0, false},
                                           OracleCase{"Wpgms", TSahnMethod::Wpgms, 0, true},
                                           OracleCase{"FlexiBetaHalf", TSahnMethod::Flexi, 0.5, false},
                                           OracleCase{"FlexiBetaNegative", TSahnMethod::Flexi, -0.25, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TSahnDendrogram Cluster(const Sym_mx& d, TSahnMethod method, double tol, bool& tie, const TSahnSharing& sharing = {}) {
  SymMatrix work = Copy(d);
  return SahnClusterWithTieCheck(work, TSahnOptions{method, 0.0, tol}, tie, sharing);
}

// Work shared over threads even for a few OTUs, in pieces of a few clusters.
const TSahnSharing kSharedAtOnce{
    .threads = 3, .teamFrom = 2, .joinsFrom = 2, .pieceClusters = 2, .onlyWhileItPays = false};

struct TieCase {
  const char* name;
  std::int32_t n;
  std::vector<double> lower;
  double tol;
  bool tie;
};

class SahnTieCheck : public ::testing::TestWithParam<TieCase> {};

TEST_P(SahnTieCheck, FlagsTiedPairs) {
  const TieCase& c = GetParam();
  bool tie = !c.tie;
  Cluster(MatrixOf(c.n, c.lower), TSahnMethod::Upgma, c.tol, tie);
  EXPECT_EQ(tie, c.tie);
}

INSTANTIATE_TEST_SUITE_P(Matrices, SahnTieCheck,
                         ::testing::Values(
                             // (2,1) and (3,1) at 1: OTU 1 could join either.
                             TieCase{"SharedNeighbour", 4, {1, 1, 5, 6, 7, 8}, 0.0, true},
                             // (2,1) and (4,3) at 1: two pairs at the smallest value.
                             TieCase{"TwoPairsAtTheMinimum", 4, {1, 5, 5, 5, 5, 1}, 0.0, true},
                             TieCase{"NoTie", 4, {1, 2, 3, 4, 5, 6}, 0.0, false},
                             // 0.005 apart: a tie only within a tolerance of 0.01.
                             TieCase{"CloseValuesExactly", 4, {1.0, 9, 9, 9, 9, 1.005}, 0.0, false},
                             TieCase{"CloseValuesWithinTolerance", 4, {1.0, 9, 9, 9, 9, 1.005}, 0.01, true},
                             // A tie that only arises after the first join is found exactly: (3,{12})
                             // and (4,{12}) are both 3 after UPGMA, and 3 is then the smallest.
                             TieCase{"TieMadeByAJoin", 4, {1, 2, 4, 2, 4, 9}, 0.0, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SahnClustering, TakesTheFirstOfEqualPairsAndTruncatesReversedLevels) {
  bool tie = false;
  // (2,1) and (3,1) at 1: the first found, in row order, is joined first.
  const TSahnDendrogram first = Cluster(MatrixOf(3, {1, 1, 5}), TSahnMethod::Single, 0.0, tie);
  EXPECT_EQ(first.order, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(first.levels, (std::vector<double>{1, 1}));

  // A(0,0), B(1,0), C(0.5,0.9): UPGMC joins A and B at 1, and C lies 0.9 from
  // their centroid; the level is recorded at the earlier, higher 1.
  const double ac = std::sqrt(1.06);
  const TSahnDendrogram centroid = Cluster(MatrixOf(3, {1, ac, ac}), TSahnMethod::Upgmc, 0.0, tie);
  EXPECT_EQ(centroid.order, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(centroid.levels, (std::vector<double>{1, 1}));
  // Without truncation the reversal shows.
  const TSahnDendrogram plain = Cluster(MatrixOf(3, {1, ac, ac}), TSahnMethod::Upgma, 0.0, tie);
  EXPECT_NEAR(plain.levels[1], ac, 1e-15);
}

TEST(SahnClustering, HandlesOneAndTwoOtus) {
  bool tie = true;
  const TSahnDendrogram one = Cluster(MatrixOf(1, {}), TSahnMethod::Upgma, 0.0, tie);
  EXPECT_EQ(one.order, (std::vector<std::int32_t>{1}));
  EXPECT_TRUE(one.levels.empty());
  EXPECT_FALSE(tie);
  const TSahnDendrogram two = Cluster(MatrixOf(2, {2.5}), TSahnMethod::Complete, 0.0, tie);
  EXPECT_EQ(two.order, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(two.levels, (std::vector<double>{2.5}));
}

TEST(SahnClustering, RefusesValuesItCannotCompare) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const double bad : {9e200, -9e200, 1e300, inf, -inf, std::nan("")}) {
    bool tie = false;
    const SymMatrix d = MatrixOf(3, {1, bad, 2});
    try {
      Cluster(d, TSahnMethod::Upgma, 0.0, tie);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const E_Morvapc& e) {
      EXPECT_EQ(std::string(e.what()).rfind("SAHN cannot cluster the value ", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find("at row 3, column 1"), std::string::npos) << e.what();
    }
    EXPECT_THROW(SahnFindTiedTrees(d, {}, 5, [](std::int32_t, const TSahnDendrogram&) {}), E_Morvapc);
  }
  bool tie = false;
  EXPECT_NO_THROW(Cluster(MatrixOf(3, {1, 8.9e200, 2}), TSahnMethod::Upgma, 0.0, tie));
}

// Rows long enough to be read several values at a time: a bad value is found
// wherever it lies in its row, and the first of two is the one named, also
// when rows are read in parts on several threads (rows 2 - 5, 6 - 8 and
// 9 - 12 with three).
TEST(SahnClustering, NamesTheFirstBadValueOfALongRow) {
  const double nan = std::nan("");
  const struct {
    std::int32_t row, column;
    double bad;
  } table[] = {{12, 1, nan},    {12, 2, 1e300}, {12, 6, -9e200}, {12, 9, nan},
               {12, 11, 9e200}, {7, 5, nan},    {3, 2, nan},     {8, 1, 1e300}};
  TSahnSharing inFours;
  inFours.firstSearchInEights = false;
  for (const TSahnSharing& sharing : {TSahnSharing{}, kSharedAtOnce, inFours}) {
    for (const auto& c : table) {
      SymMatrix d(2, 12);
      d->Fill(0);
      for (std::int32_t i = 2; i <= 12; ++i) {
        for (std::int32_t j = 1; j < i; ++j) d->putxij(i, j, 1 + i * 0.01 + j * 0.001);
      }
      d->putxij(c.row, c.column, c.bad);
      if (c.row < 12) d->putxij(12, 10, nan);  // a later row's bad value is not the one named
      const std::string where = "at row " + std::to_string(c.row) + ", column " + std::to_string(c.column) + ":";
      bool tie = false;
      try {
        Cluster(d, TSahnMethod::Upgma, 0.0, tie, sharing);
        ADD_FAILURE() << "accepted " << c.bad << " " << where << " on " << sharing.threads << " threads";
      } catch (const E_Morvapc& e) {
        EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
      }
    }
  }
}

TEST(SahnClustering, StopsWhenJoinsDriveTheValuesOutOfRange) {
  // FLEXI with a large beta multiplies the level at every join.
  const SymMatrix d = MatrixOf(4, {1e199, 2e199, 3e199, 4e199, 5e199, 6e199});
  const TSahnOptions options{TSahnMethod::Flexi, 1e5, 0.0};
  for (const TSahnSharing& sharing : {TSahnSharing{}, kSharedAtOnce}) {
    SymMatrix work = Copy(d);
    bool tie = false;
    try {
      SahnClusterWithTieCheck(work, options, tie, sharing);
      ADD_FAILURE() << "clustered on " << sharing.threads << " threads";
    } catch (const E_Morvapc& e) {
      EXPECT_EQ(std::string(e.what()).rfind("The cluster values grew out of range", 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(SahnFindTiedTrees(d, options, 5, [](std::int32_t, const TSahnDendrogram&) {}), E_Morvapc);
  // The methods that keep a joined value between the pair's, whose values
  // are not checked again, cluster values next to the largest allowed.
  const SymMatrix edge = MatrixOf(4, {1, 8.9e200, 8.9e200, -8.9e200, 8.9e200, 8.9e200});
  for (const TSahnMethodInfo& info : kSahnMethods) {
    if (!SahnStaysBetween(info.method)) continue;
    SymMatrix work = Copy(edge);
    bool tie = false;
    EXPECT_NO_THROW(SahnClusterWithTieCheck(work, {info.method, 0.0, 0.0}, tie)) << info.name;
  }
}

}  // namespace

namespace {

// The search along a row, in every vector width: the smallest value and the
// blocks holding it, for rows that end inside a block or on its edge and hold
// their smallest value first, last, in any lane of a vector, in the short
// last block or more than once, with smaller values of clusters that left
// (to pass by) before, among and after them; and rows with nothing to take
// (every value passed by, and no row).
TEST(SahnRowSmallest, FindsTheSmallestOfTheRowAndTheBlocksHoldingIt) {
  constexpr double kNone = std::numeric_limits<double>::infinity();
  const struct {
    std::size_t count;
    std::vector<std::size_t> smallestAt;  // none: every value is passed by
    std::vector<std::size_t> passedAt;
    std::size_t firstBlock, blocksHolding;
  } table[] = {{0, {}, {}, 0, 0},
               {1, {0}, {}, 0, 1},
               {31, {30}, {0, 29}, 0, 1},
               {32, {0}, {31}, 0, 1},
               {33, {32}, {1, 31}, 1, 1},
               {100, {64, 99, 70}, {4, 6, 65, 96}, 2, 2},
               {100, {5, 64, 99}, {4, 6, 65, 96}, 0, 3},
               {64, {35}, {}, 1, 1},
               {96, {94}, {93}, 2, 1},
               {70, {}, {}, 0, 0}};
  for (const auto& row : table) {
    std::vector<double> values(row.count), floors(row.count, -kNone);
    for (std::size_t at = 0; at < row.count; ++at) values[at] = 2.0 + static_cast<double>(at % 7);
    for (std::size_t at : row.smallestAt) values[at] = -1.5;
    for (std::size_t at : row.passedAt) values[at] = -9.0;
    for (std::size_t at : row.passedAt) floors[at] = kNone;
    if (row.smallestAt.empty()) floors.assign(row.count, kNone);
    for (std::int32_t width : SahnRowSmallestWidths()) {
      const TSahnRowSmallest smallest = SahnRowSmallestInWidth(width, values.data(), floors.data(), row.count);
      SCOPED_TRACE(std::to_string(row.count) + " values, " + std::to_string(width) + " at a time");
      EXPECT_EQ(smallest.value, row.smallestAt.empty() ? kNone : -1.5);
      if (row.smallestAt.empty()) continue;
      EXPECT_EQ(smallest.firstBlock, row.firstBlock);
      EXPECT_EQ(smallest.blocksHolding, row.blocksHolding);
    }
  }
}

// The gauge during a clustering shows the share of joins made, rounded to
// whole percents (halves to even), at every join: the clustering works the
// percent out again only where it may round otherwise.
TEST(SahnProgress, ShowsTheShareOfJoinsMadeAtEveryJoin) {
  class GaugeLog : public TProgressView {
   public:
    void SetStatus(const std::string&) override {}
    void StartGauge() override { percents.push_back(0); }
    void SetGauge(std::int32_t percent) override { percents.push_back(percent); }
    void StopGauge() override {}
    std::vector<std::int32_t> percents;
  } gauge;
  SetDialogProgressView(&gauge);
  std::mt19937_64 random(7);
  for (std::int32_t n : {2, 3, 7, 8, 40, 99, 200, 201, 333, 400, 1000}) {
    gauge.percents.clear();
    SymMatrix d = RandomEuclidean(random, n, 2);
    bool tie = false;
    SahnClusterWithTieCheck(d, {TSahnMethod::Upgma, 0.0, 0.0}, tie);
    std::vector<std::int32_t> expected;
    for (std::int32_t m = n; m > 1; --m) {
      expected.push_back(static_cast<std::int32_t>(rtl::Round((1 - static_cast<double>(m) / n) * 100)));
    }
    EXPECT_EQ(gauge.percents, expected) << n << " OTUs";
  }
  SetDialogProgressView(nullptr);
}

// The transposed copy holds every value of the triangle, as the row of its
// column, at every size: odd and even, and across the blocks it is copied in.
TEST(SahnMirror, HoldsEveryColumnAsARow) {
  for (std::int32_t n : {0, 1, 2, 3, 4, 5, 31, 32, 33, 34, 64, 65, 66, 97, 130}) {
    // The packed triangle with its diagonal: row h from h(h - 1)/2.
    std::vector<double> cells(static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2);
    for (std::size_t at = 0; at < cells.size(); ++at) cells[at] = static_cast<double>(at) + 0.5;
    TSahnMirror mirror;
    mirror.Build(cells.data(), n);
    for (std::int32_t c = 1; c <= n; ++c) {
      const std::span<double> row = mirror.Row(c);
      ASSERT_EQ(row.size(), static_cast<std::size_t>(n - c)) << n << " OTUs, row " << c;
      for (std::int32_t h = c + 1; h <= n; ++h) {
        const std::size_t at =
            static_cast<std::size_t>(h) * static_cast<std::size_t>(h - 1) / 2 + static_cast<std::size_t>(c - 1);
        EXPECT_EQ(row[static_cast<std::size_t>(h - c - 1)], cells[at]) << n << " OTUs, row " << h << ", column " << c;
      }
    }
  }
}

}  // namespace
