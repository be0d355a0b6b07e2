// The scale of the level listing and the text dendrogram itself.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "matrix/MatrixuLevels.h"
#include "tests/support/RecordedServices.h"

namespace {

using testsupport::RecordedServices;

// The range given to NiceScale and the low, high and step it must return.
struct ScaleCase {
  const char* name;
  double xmin, xmax;
  double low, high, step;
};

class NiceScaleTable : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(NiceScaleTable, PicksRoundLimitsAndStep) {
  const ScaleCase& c = GetParam();
  // Sentinel values and failed set to true show that NiceScale wrote every output.
  double low = -99, high = -99, step = -99;
  bool failed = true;
  // In every success case the expected scale has six steps: 0.2 .. 0.9 gives 0 .. 0.96 in 0.16s,
  // and 0.96 = 6 × 0.16.
  NiceScale(7, c.xmin, c.xmax, low, high, step, failed);
  EXPECT_FALSE(failed);
  EXPECT_NEAR(low, c.low, 1e-12);
  EXPECT_NEAR(high, c.high, 1e-12);
  EXPECT_NEAR(step, c.step, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Ranges, NiceScaleTable,
                         ::testing::Values(ScaleCase{"FractionRange", 0.2, 0.9, 0, 0.96, 0.16},
                                           ScaleCase{"EqualPositiveWidensDownToZero", 3, 3, 0, 3, 0.5},
                                           ScaleCase{"EqualNegativeWidensUpToZero", -3, -3, -3, 0, 0.5},
                                           ScaleCase{"WideRange", 0.1234, 17.5, 0, 18, 3},
                                           ScaleCase{"LastIntervalSteppedUp", 1, 100, 0, 120, 20},
                                           ScaleCase{"GoldenTreeLevels", 0.57, 3.71, 0, 4.8, 0.8}),
                         [](const auto& test) { return std::string(test.param.name); });

// Covers xmin above xmax, a count of 1, infinite and NaN limits, and ranges whose round scale
// falls outside the doubles.
TEST(NiceScale, FailsWithoutTouchingTheLimitsForARangeItCannotScale) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double nan = std::nan("");
  const struct {
    std::int32_t count;
    double xmin, xmax;
  } cases[] = {{7, 2, 1},
               {1, 0, 1},
               {7, 0, inf},
               {7, -inf, 0},
               {7, nan, 1},
               {7, 0, nan},
               // Ranges whose round scale leaves the doubles: a step below
               // the normal numbers, limits beyond the largest.
               {7, 0, 4.9e-324},
               {7, 1e-323, 1e-323},
               {7, -1e-310, 1e-310},
               {7, -1.7e308, 1.7e308},
               {7, 1e308, 1.7e308},
               {7, 0, 1.7e308}};
  for (const auto& c : cases) {
    // Sentinels that must still be there after each failure.
    double low = 5, high = 6, step = 7;
    bool failed = false;
    NiceScale(c.count, c.xmin, c.xmax, low, high, step, failed);
    EXPECT_TRUE(failed) << c.count << " " << c.xmin << " " << c.xmax;
    EXPECT_EQ(low, 5);
    EXPECT_EQ(high, 6);
    EXPECT_EQ(step, 7);
  }
}

// A tree of the given (pointer, level) nodes; the last node's level is unused.
struct TreeFixture {
  Tree_mx tree;
  Label_mx labels;

  // Node k + 1 gets pointers[k] and levels[k]; nodes with no level get 0.0, and the labels are
  // numbered from 1.
  TreeFixture(std::vector<std::int32_t> pointers, std::vector<double> levels, std::vector<std::string> names)
      : tree(5, static_cast<std::int32_t>(pointers.size())), labels(static_cast<std::int32_t>(names.size())) {
    for (std::size_t k = 0; k < pointers.size(); ++k) {
      tree.PutNode(pointers[k], static_cast<std::int32_t>(k + 1), k < levels.size() ? levels[k] : 0.0);
    }
    for (std::size_t k = 0; k < names.size(); ++k) labels.PutLabel(static_cast<std::int32_t>(k + 1), names[k]);
  }
  std::vector<std::string> List() {
    // Created inside List, so the lines hold only this listing.
    RecordedServices listing;
    ListLevels(tree.n(), tree, labels);
    return listing.lines;
  }
};

TEST(ListLevels, DrawsStrokesFromTheRightEdgeToEachLevel) {
  // Levels 1.23, 3.71 and 0.57 give the 0 .. 4.8 scale in 0.8 steps of GoldenTreeLevels. The last
  // object, Delta, has "-----" in place of a level.
  TreeFixture f({2, 1, 3, 4}, {1.23, 3.71, 0.57}, {"Alpha", "Beta", "Gamma", "Delta"});
  const std::vector<std::string> expected = {
      "",
      " 4.800     4.000     3.200     2.400     1.600     0.800     0.000",
      " |---------|---------|---------|---------|---------|---------|       Level",
      "                                             .----------------Beta   1.230",
      "              .------------------------------L----------------Alpha  3.710",
      "              |                                      .--------Gamma  0.570",
      " -------------L--------------------------------------L--------Delta -----",
      "",
  };
  EXPECT_EQ(f.List(), expected);
}

TEST(ListLevels, PlacesLevelsAtTheEndsOfTheScale) {
  // All levels 3: the scale is widened down to 0 (0 .. 3 by 0.5), and a
  // level at the high end is drawn at column 1.
  TreeFixture high({1, 2, 3}, {3, 3}, {"A", "B", "C"});
  const std::vector<std::string> lines = high.List();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], " 3.000     2.500     2.000     1.500     1.000     0.500     0.000");
  // The stroke runs from column 1, the high end, to the label.
  EXPECT_EQ(lines[3], " ." + std::string(60, '-') + "A  3.000");
  EXPECT_EQ(lines[4], " ." + std::string(60, '-') + "B  3.000");
  EXPECT_EQ(lines[5], " L" + std::string(60, '-') + "C -----");

  // A level at the low end is drawn at column 60.
  TreeFixture ends({1, 2, 3}, {0, 3}, {"A", "B", "C"});
  const std::vector<std::string> drawn = ends.List();
  EXPECT_EQ(drawn[1], " 3.000     2.500     2.000     1.500     1.000     0.500     0.000");
  EXPECT_EQ(drawn[3], std::string(60, ' ') + ".-A  0.000");
  EXPECT_EQ(drawn[4], " ." + std::string(58, '-') + "L-B  3.000");
}

// Two nodes give six lines: empty, scale, ruler, one object line, the last line and an empty line.
TEST(ListLevels, ListsATwoNodeTreeAsOneObjectLineAndTheLastLine) {
  TreeFixture f({2, 1}, {0.5}, {"Left", "Right"});
  const std::vector<std::string> lines = f.List();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3].substr(lines[3].size() - 13), "-Right  0.500");
  EXPECT_EQ(lines[4].substr(lines[4].size() - 11), "Left  -----");
}

// Infinite and NaN levels must raise E_Morvapc naming node 2 rather than leave the listing stuck.
TEST(ListLevels, RefusesALevelThatIsNoFiniteNumberInsteadOfLooping) {
  for (const double bad :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan("")}) {
    // The bad level sits on node 2; node 3's level is unused.
    TreeFixture f({1, 2, 3}, {1, bad}, {"A", "B", "C"});
    try {
      f.List();
      ADD_FAILURE() << "no error for " << bad;
    } catch (const E_Morvapc& e) {
      EXPECT_NE(std::string(e.what()).find("The level of tree node 2 is not a finite number"), std::string::npos)
          << e.what();
    }
  }
}

// Labels are padded by the columns they are shown in, so the levels stand in
// one column whatever the labels hold.
TEST(ListLevels, PadsWideAndControlLabelsByTheColumnsShown) {
  // The ideograph label is shown in four columns and the emoji in two; the label "a\x1Bb" is shown
  // in six.
  const std::string ideographs = "\xE4\xB8\xAD\xE6\x96\x87";
  const std::string smile = "\xF0\x9F\x98\x80";
  TreeFixture f({2, 1, 3, 4}, {1.23, 3.71, 0.57},
                {ideographs, "Beta", smile,
                 "a\x1B"
                 "b"});
  const std::vector<std::string> lines = f.List();
  ASSERT_EQ(lines.size(), 8u);
  // The widest label is six columns, so each level starts eight columns after its label's start:
  // Beta takes 4 + 4, the emoji 2 + 6.
  EXPECT_EQ(lines[3], "                                             .----------------Beta    1.230");
  EXPECT_EQ(lines[4], "              .------------------------------L----------------" + ideographs + "    3.710");
  EXPECT_EQ(lines[5], "              |                                      .--------" + smile + "      0.570");
  EXPECT_EQ(lines[6],
            " -------------L--------------------------------------L--------a\x1B"
            "b -----")
      << "shown in six columns";
}

}  // namespace

namespace {

// Levels at the ends of the doubles: the listing ends, with a scale that
// runs over the levels and each stroke where its level lies on it.
struct ExtremeLevels {
  const char* name;
  std::vector<double> levels;
  std::vector<std::size_t> strokeEnds;  // the column of each level's ".", 1 .. 61
  const char* scale;                    // the scale line, where it is short enough to state
};

class ListLevelsAtTheEnds : public ::testing::TestWithParam<ExtremeLevels> {};

TEST_P(ListLevelsAtTheEnds, EndsWithEachStrokeWhereItsLevelLies) {
  const ExtremeLevels& c = GetParam();
  std::vector<std::int32_t> pointers;
  std::vector<std::string> names;
  // k levels make k + 1 nodes, each with pointer k + 1 and name "O" plus its number; the last node
  // carries no level.
  for (std::size_t k = 0; k <= c.levels.size(); ++k) {
    pointers.push_back(static_cast<std::int32_t>(k + 1));
    names.push_back("O" + std::to_string(k + 1));
  }
  TreeFixture f(pointers, c.levels, names);
  const std::vector<std::string> lines = f.List();
  // k + 1 object lines plus the empty, scale and ruler lines before them and the empty line after.
  ASSERT_EQ(lines.size(), c.levels.size() + 5);
  if (c.scale != nullptr) {
    EXPECT_EQ(lines[1], c.scale);
  }
  for (std::size_t k = 0; k < c.levels.size(); ++k) {
    // Object line k is lines[3 + k], and find returns the 0-based index of its ".".
    EXPECT_EQ(lines[3 + k].find('.'), c.strokeEnds[k]) << lines[3 + k];
  }
}

// The smallest positive subnormal double and the largest finite double.
constexpr double kSmallest = 4.9406564584124654e-324;
constexpr double kLargest = 1.7976931348623157e308;

// Zeros get the scale 1.0 .. -0.2, and both strokes end at index 51. The scale line is left
// unchecked where it is null.
INSTANTIATE_TEST_SUITE_P(
    Levels, ListLevelsAtTheEnds,
    ::testing::Values(
        ExtremeLevels{"AllTheSmallestSubnormal",
                      {kSmallest, kSmallest},
                      {1, 1},
                      " 0.000     0.000     0.000     0.000     0.000     0.000     0.000"},
        ExtremeLevels{"NegativeSubnormals",
                      {-kSmallest, -2 * kSmallest},
                      {1, 60},
                      " 0.000     0.000     0.000     0.000     0.000     0.000     0.000"},
        ExtremeLevels{"SubnormalsBesideNormals",
                      {kSmallest, 1e-310, 1.5},
                      {60, 60, 1},
                      " 1.500     1.250     1.000     0.750     0.500     0.250     0.000"},
        ExtremeLevels{"Zeros", {0, 0}, {51, 51}, " 1.000     0.800     0.600     0.400     0.200     0.000    -0.200"},
        ExtremeLevels{"LargestOfBothSigns", {kLargest, -kLargest}, {1, 60}, nullptr},
        ExtremeLevels{"LargeAndLargest", {1e308, kLargest}, {60, 1}, nullptr},
        ExtremeLevels{"AllTheLargest", {kLargest, kLargest}, {1, 1}, nullptr}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
