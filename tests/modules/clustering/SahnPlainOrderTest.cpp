// SahnClusterWithTieCheck against the plain step-by-step clustering of
// SahnPlainOrder.h, on random matrices full of ties: for every method, tie
// tolerance and sign of the working values both must join in the same order,
// at bit-identical levels, and agree on the tie flag.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "modules/clustering/sahnClustering.h"
#include "tests/modules/clustering/SahnPlainOrder.h"
#include "tests/modules/clustering/SahnTestSupport.h"

namespace {

using namespace sahntest;

struct MethodRow {
  const char* name;
  TSahnMethod method;
  double beta;
};

const MethodRow kMethods[] = {
    {"COMPLETE", TSahnMethod::Complete, 0.0},    {"FLEXI beta -0.25", TSahnMethod::Flexi, -0.25},
    {"FLEXI beta 0.5", TSahnMethod::Flexi, 0.5}, {"SINGLE", TSahnMethod::Single, 0.0},
    {"UPGMA", TSahnMethod::Upgma, 0.0},          {"UPGMC", TSahnMethod::Upgmc, 0.0},
    {"WPGMA", TSahnMethod::Wpgma, 0.0},          {"WPGMC", TSahnMethod::Wpgmc, 0.0},
    {"WPGMS", TSahnMethod::Wpgms, 0.0},
};

// None; two positive ones, under which close values count as tied in the
// first search (0.125 is the step of the values); a negative one, under which
// nothing does.
const double kTolerances[] = {0.0, 0.125, 0.3, -0.125};

enum class Values {
  Eighths,      // multiples of 1/8 in 0 .. 3: many ties
  FewDistinct,  // two or three multiples of 1/8: most pairs tie
  TieFree,      // continuous values: ties only within a tolerance
  AllEqual,     // one multiple of 1/8 for every pair
  // Objects of three binary characters, the share of the characters on
  // which two differ: every value one of 0, 1/3, 2/3 and 1, and many
  // objects alike, as presence-absence data give them.
  BinaryCharacters,
};
const char* const kValueNames[] = {"eighths", "few distinct", "tie-free", "all equal", "binary characters"};

struct Setting {
  MethodRow method;
  double tol;
  bool similarities;  // negated working values, as for a similarity matrix

  TSahnOptions Options() const { return {method.method, method.beta, tol}; }
};

std::vector<Setting> AllSettings() {
  std::vector<Setting> settings;
  for (const MethodRow& method : kMethods) {
    for (double tol : kTolerances) {
      for (bool similarities : {false, true}) settings.push_back({method, tol, similarities});
    }
  }
  return settings;
}

// A matrix of working values drawn from its own seed, so that a failing one
// can be made again from the seed alone.
SymMatrix RandomMatrix(std::uint64_t seed, std::int32_t n, Values values, bool similarities) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> eighth(0, 24);
  std::uniform_real_distribution<double> real(0.0, 3.0);
  std::vector<double> pool;
  if (values == Values::FewDistinct) {
    const int count = std::uniform_int_distribution<int>(2, 3)(random);
    for (int k = 0; k < count; ++k) pool.push_back(eighth(random) / 8.0);
  }
  std::uniform_int_distribution<std::size_t> fromPool(0, pool.empty() ? 0 : pool.size() - 1);
  const double equal = eighth(random) / 8.0;
  std::vector<unsigned> characters(static_cast<std::size_t>(n) + 1);
  for (unsigned& object : characters) object = std::uniform_int_distribution<unsigned>(0, 7)(random);
  SymMatrix d(similarities ? 3 : 2, n);
  d->Fill(0);
  for (std::int32_t i = 2; i <= n; ++i) {
    for (std::int32_t j = 1; j < i; ++j) {
      double x = 0;
      switch (values) {
        case Values::Eighths: x = eighth(random) / 8.0; break;
        case Values::FewDistinct: x = pool[fromPool(random)]; break;
        case Values::TieFree: x = real(random); break;
        case Values::AllEqual: x = equal; break;
        case Values::BinaryCharacters:
          x = std::popcount(characters[static_cast<std::size_t>(i)] ^ characters[static_cast<std::size_t>(j)]) / 3.0;
          break;
      }
      d->putxij(i, j, similarities ? -x : x);
    }
  }
  return d;
}

// The sharing given, with the matrix of n OTUs kept each way: with a
// transposed copy (as up to mirrorUpTo OTUs), with only its columns'
// smallest values, and with those until the clusters left move to the front
// of the matrix with a transposed copy; the first two each with the first
// search reading eight values at a time where the processor can and four at
// a time.
std::vector<std::pair<const char*, TSahnSharing>> AllLayouts(const TSahnSharing& sharing, std::int32_t n) {
  TSahnSharing mirrored = sharing, columns = sharing, toTheFront = sharing;
  mirrored.mirrorUpTo = std::numeric_limits<std::int32_t>::max();
  columns.mirrorUpTo = 0;
  toTheFront.mirrorUpTo = n - 1;
  TSahnSharing mirroredInFours = mirrored, columnsInFours = columns;
  mirroredInFours.firstSearchInEights = columnsInFours.firstSearchInEights = false;
  return {{"mirrored", mirrored},
          {"columns", columns},
          {"mirrored, four at a time", mirroredInFours},
          {"columns, four at a time", columnsInFours},
          {"columns, then at the front mirrored", toTheFront}};
}

// Clusters the matrix both ways, each layout of the matrix, and compares the
// results; what names the matrix in the messages. Returns the plain result.
PlainOrderResult ExpectSameAsPlainOrder(const Sym_mx& d, const TSahnOptions& options, const std::string& what,
                                        const TSahnSharing& sharing = {}) {
  const PlainOrderResult expected = SahnPlainOrder(d, options);
  for (const auto& [layout, laidOut] : AllLayouts(sharing, d.n())) {
    SymMatrix work = Copy(d);
    bool tie = !expected.tie;
    const TSahnDendrogram actual = SahnClusterWithTieCheck(work, options, tie, laidOut);
    EXPECT_EQ(actual.order, expected.tree.order) << what << ", " << layout;
    EXPECT_EQ(actual.levels, expected.tree.levels) << what << ", " << layout;
    EXPECT_EQ(tie, expected.tie) << what << ", " << layout;
  }
  return expected;
}

// The same for one random matrix.
void ExpectSameAsPlainOrder(const Setting& setting, Values values, std::uint64_t seed, std::int32_t n,
                            const TSahnSharing& sharing = {}) {
  const SymMatrix d = RandomMatrix(seed, n, values, setting.similarities);
  std::ostringstream what;
  what << setting.method.name << ", TOL " << setting.tol << (setting.similarities ? ", similarities" : "") << ", "
       << kValueNames[static_cast<int>(values)] << ", seed " << seed << ", n " << n;
  ExpectSameAsPlainOrder(d, setting.Options(), what.str(), sharing);
}

TEST(SahnPlainOrder, SmallMatricesJoinInThePlainOrder) {
  std::mt19937_64 seeds(20260314);
  std::uniform_int_distribution<std::int32_t> size(2, 40);
  for (const Setting& setting : AllSettings()) {
    for (int set = 0; set < 60; ++set) {
      const std::uint64_t seed = seeds();
      ExpectSameAsPlainOrder(setting, static_cast<Values>(set % 3), seed, size(seeds));
      if (HasFailure()) return;
    }
  }
}

// For every method, one random matrix of each kind of values given, of
// smallest .. largest OTUs, with a tolerance and a sign of its own.
void ExpectLongRunsInThePlainOrder(std::uint64_t seedOfSeeds, std::int32_t smallest, std::int32_t largest,
                                   std::initializer_list<Values> kinds) {
  std::mt19937_64 seeds(seedOfSeeds);
  std::uniform_int_distribution<std::int32_t> size(smallest, largest);
  std::uniform_int_distribution<std::size_t> tolerance(0, std::size(kTolerances) - 1);
  std::bernoulli_distribution similarities(0.5);
  for (const MethodRow& method : kMethods) {
    for (Values values : kinds) {
      const Setting setting{method, kTolerances[tolerance(seeds)], similarities(seeds)};
      const std::uint64_t seed = seeds();
      ExpectSameAsPlainOrder(setting, values, seed, size(seeds));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(SahnPlainOrder, LongRunsOfJoinsFollowThePlainOrder) {
  ExpectLongRunsInThePlainOrder(20260315, 200, 400, {Values::Eighths, Values::FewDistinct, Values::TieFree});
}

// Work shared over threads in pieces of a few clusters, so that every way in
// which the pieces' findings are combined is met often: the joins, levels and
// tie flag stay those of the plain order.
TEST(SahnPlainOrder, WorkSharedOverThreadsJoinsInThePlainOrder) {
  const TSahnSharing shared{.threads = 3, .teamFrom = 2, .joinsFrom = 2, .pieceClusters = 3, .onlyWhileItPays = false};
  std::mt19937_64 seeds(20260316);
  std::uniform_int_distribution<std::int32_t> size(2, 120);
  for (const Setting& setting : AllSettings()) {
    for (int set = 0; set < 6; ++set) {
      const std::uint64_t seed = seeds();
      ExpectSameAsPlainOrder(setting, static_cast<Values>(set % 3), seed, size(seeds), shared);
      if (HasFailure()) return;
    }
  }
}

// Matrices large enough to be shared as the program shares them: the trees
// and tie flags of one thread and of several are the same.
TEST(SahnPlainOrder, LargeMatricesGiveTheSameTreesOnOneThreadAndOnSeveral) {
  const struct {
    TSahnMethod method;
    double tol;
    Values values;
  } table[] = {{TSahnMethod::Upgma, 0.0, Values::Eighths},
               {TSahnMethod::Upgma, 0.125, Values::FewDistinct},
               {TSahnMethod::Wpgmc, 0.0, Values::Eighths}};
  const TSahnSharing severalThreads{.threads = 4, .onlyWhileItPays = false};
  ASSERT_GE(1600, severalThreads.teamFrom);
  std::uint64_t seed = 20260317;
  for (const auto& c : table) {
    const SymMatrix d = RandomMatrix(++seed, 1600, c.values, false);
    const TSahnOptions options{c.method, 0.0, c.tol};
    bool tieAlone = false;
    SymMatrix alone = Copy(d);
    const TSahnDendrogram expected = SahnClusterWithTieCheck(alone, options, tieAlone, TSahnSharing{});
    for (const auto& [layout, shared] : AllLayouts(severalThreads, 1600)) {
      bool tieShared = !tieAlone;
      SymMatrix work = Copy(d);
      const TSahnDendrogram actual = SahnClusterWithTieCheck(work, options, tieShared, shared);
      SCOPED_TRACE("seed " + std::to_string(seed) + ", TOL " + std::to_string(c.tol) + ", " + layout);
      EXPECT_EQ(actual.order, expected.order);
      EXPECT_EQ(actual.levels, expected.levels);
      EXPECT_EQ(tieShared, tieAlone);
    }
  }
}

// Matrices full of ties, where most clusters that lose their neighbour find
// another at the same value: every join, searched again by the plain walk
// and by the clustering, on its own and shared over threads.
TEST(SahnPlainOrder, MatricesFullOfTiesJoinInThePlainOrder) {
  const TSahnSharing shared{.threads = 3, .teamFrom = 2, .joinsFrom = 2, .pieceClusters = 3, .onlyWhileItPays = false};
  std::mt19937_64 seeds(20260318);
  std::uniform_int_distribution<std::int32_t> size(2, 60);
  for (const Setting& setting : AllSettings()) {
    for (Values values : {Values::AllEqual, Values::BinaryCharacters}) {
      for (int set = 0; set < 3; ++set) {
        const std::uint64_t seed = seeds();
        const std::int32_t n = size(seeds);
        ExpectSameAsPlainOrder(setting, values, seed, n);
        ExpectSameAsPlainOrder(setting, values, seed, n, shared);
        if (HasFailure()) return;
      }
    }
  }
}

TEST(SahnPlainOrder, LongRunsOfJoinsOverTiesFollowThePlainOrder) {
  ExpectLongRunsInThePlainOrder(20260319, 150, 250, {Values::AllEqual, Values::BinaryCharacters});
}

// A cluster that loses its neighbour and finds the joined cluster at its old
// nearest value is tied only where another live cluster holds that value too.
// In these matrices no other does, though a value to a cluster that left
// does, or the smallest values kept for its column no longer tell; it then
// holds the smallest value of all, so that its tie flag is the clustering's.
TEST(SahnPlainOrder, AClusterSearchedAgainIsTiedOnlyByLiveClusters) {
  const struct {
    const char* name;
    std::int32_t n;
    std::vector<double> lower;
  } table[] = {
      // (1, 2) join; 4 finds 1 at 5, its old value, which it also has to 2.
      {"a value to a cluster that left", 4, {1, 7, 7, 5, 5, 9}},
      // (5, 6), (4, 7) and (2, 3) join; 1 finds 2 at 5, its old value, which
      // 3 and 4 held in its column, and beyond them 5.
      {"a column whose smallest values are no longer known",
       7,
       {5, 5, 1.5, 5, 20, 24.125, 5, 21, 25.0625, 28, 9, 22.5, 26.5, 29.5, 1, 9.5, 23.75, 27.25, 1.25, 30.25, 31.125}},
  };
  for (const auto& c : table) {
    const SymMatrix d = MatrixOf(c.n, c.lower);
    const PlainOrderResult plain = ExpectSameAsPlainOrder(d, {TSahnMethod::Upgma, 0.0, 0.0}, c.name);
    EXPECT_FALSE(plain.tie) << c.name;
  }
}

}  // namespace
