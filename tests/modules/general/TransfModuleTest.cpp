// TRANSF run as the batch runner runs it, on small matrices of every type:
// what each kind of code does to the values, the labels, the shape and the
// type of the matrix written, the refusals, and the files read back.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "modules/general/transf.h"
#include "tests/modules/general/GeneralTestSupport.h"

namespace {

using Values = std::vector<double>;

// Each call writes the given text to in.qmx in the test's own folder and runs TRANSF with the
// codes under T, the direction under D and out.qmx as the result. Run removes out.qmx and clears
// the recorded lines and warnings first, so each case of a loop sees only its own output.
class TransfRun : public gentest::ModuleRun {
 protected:
  // TRANSF of the matrix file text by the codes; the first matrix written.
  gentest::TReadBack Transf(const std::string& input, const std::string& codes, bool byRows = true) {
    WriteFile("in.qmx", input);
    // byRows gives D=YES, under which each row is a variable. With kTwoByThree, SUBYBAR by rows
    // subtracts the row means 2 and 6; by columns it subtracts the column means 2.5, 4 and 5.5.
    Run(TransfDescribe, {{"O", "in.qmx"}, {"T", codes}, {"D", byRows ? "YES" : "NO"}, {"R", "out.qmx"}});
    // Only the first data set of out.qmx is returned. ReadBack throws if the file holds none.
    return ReadBack("out.qmx");
  }
  // Returns the text of the E_Morvapc error the run raises, so a refusal is compared by its
  // message alone.
  std::string Refusal(const std::string& input, const std::string& codes, bool byRows = true) {
    WriteFile("in.qmx", input);
    return RefusalOf(TransfDescribe, {{"O", "in.qmx"}, {"T", codes}, {"D", byRows ? "YES" : "NO"}, {"R", "out.qmx"}});
  }
};

// A failed ASSERT on the size leaves only this helper, so the calling loop goes on to its next
// case.
void ExpectValues(const Values& actual, const Values& expected, const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t k = 0; k < expected.size(); ++k)
    EXPECT_NEAR(actual[k], expected[k], 1e-12) << what << " [" << k << "]";
}

// A rectangular matrix of 2 rows by 3 columns with no missing values. By rows, its variables are
// (1,2,3) and (4,6,8).
const char* const kTwoByThree = "1 2 3 0\n1 2 3\n4 6 8\n";
// Five labelled rows v1 to v5 of two values each, so by rows the labels follow the variables
// through deletions.
const char* const kFiveLabelled = "1 5L 2 0\nv1 v2 v3 v4 v5\n1 2\n3 4\n5 6\n7 8\n9 10\n";

TEST_F(TransfRun, RectangularCodesChangeValuesShapeAndDirection) {
  struct Case {
    const char* input;
    const char* codes;
    bool byRows;
    int rows, cols;
    Values values;
  };
  // Worked examples: DIVSS[1] on row 1 divides by the root of its squared deviations from 2, which
  // is 2. DIVSTD[2] divides by a spread of 2, from 8/2 over n-1. 1TO2 deals the elements out in
  // turn, so 1 2 3 4 becomes rows (1,3) and (2,4). SYMD writes the lower triangle of the means of
  // x(i,j) and x(j,i), for example (2+4)/2=3. SHAPET2(1,2) moves landmarks 1 and 2 of each row to
  // (0,0) and (1,0).
  const Case cases[] = {
      {kTwoByThree, "SUBYBAR", true, 2, 3, {-1, 0, 1, -2, 0, 2}},
      {kTwoByThree, "SUBYBAR", false, 2, 3, {-1.5, -2, -2.5, 1.5, 2, 2.5}},
      {kTwoByThree, "TRANSP", true, 3, 2, {1, 4, 2, 6, 3, 8}},
      {kTwoByThree, "TRANSP TRANSP", true, 3, 2, {1, 4, 2, 6, 3, 8}},
      {kTwoByThree, "ADD(10)[2] MUL(2)[1]", true, 2, 3, {2, 4, 6, 14, 16, 18}},
      {kTwoByThree, "SUBMIN DIVMAX", true, 2, 3, {0, 0.5, 1, 0, 0.5, 1}},
      {kTwoByThree, "DIVRANGE", true, 2, 3, {0.5, 1, 1.5, 1, 1.5, 2}},
      {kTwoByThree, "DIVSUMY[1]", true, 2, 3, {1.0 / 6, 2.0 / 6, 3.0 / 6, 4, 6, 8}},
      {kTwoByThree, "DIVSY2[1]", true, 2, 3, {1 / std::sqrt(14.0), 2 / std::sqrt(14.0), 3 / std::sqrt(14.0), 4, 6, 8}},
      {kTwoByThree,
       "DIVSS[1] DIVSTD[2]",
       true,
       2,
       3,
       {1 / std::sqrt(2.0), 2 / std::sqrt(2.0), 3 / std::sqrt(2.0), 2, 3, 4}},
      // Variable 1 as it stood before the code serves every variable.
      {kTwoByThree, "SUBV(1)", true, 2, 3, {0, 0, 0, 3, 4, 5}},
      {kTwoByThree, "DIVV(1)", true, 2, 3, {1, 1, 1, 4, 3, 8.0 / 3}},
      // A constant variable and a variable of one value have no spread: 0.
      {"1 2 3 0\n5 5 5\n1 2 3\n",
       "DIVSTD DIVSS",
       true,
       2,
       3,
       {0, 0, 0, 1 / std::sqrt(2.0), 2 / std::sqrt(2.0), 3 / std::sqrt(2.0)}},
      {"1 1 1 0\n7\n", "DIVSTD", true, 1, 1, {0}},
      {"1 1 4 0\n1 2 3 4\n", "1TO2", true, 2, 2, {1, 3, 2, 4}},
      {"1 1 6 0\n1 2 3 4 5 6\n", "1TO3", true, 3, 2, {1, 4, 2, 5, 3, 6}},
      {"1 2 2 0\n1 3\n2 4\n", "2TO1", true, 1, 4, {1, 2, 3, 4}},
      {"1 1 4 0\n1 2 3 4\n", "1TO2 2TO1", true, 1, 4, {1, 2, 3, 4}},
      // Codes after a reshape see the new number of variables.
      {"1 2 4 0\n1 2 3 4\n5 6 7 8\n", "1TO2 ADD(100)[4]", true, 4, 2, {1, 3, 2, 4, 5, 7, 106, 108}},
      {"1 3 3 0\n1 2 3\n4 5 6\n7 8 9\n", "SYMD", true, 3, 3, {1, 3, 5, 5, 7, 9}},
      {"1 2 4 0\n0 0 2 0\n0 4 1 1\n", "SHAPET2(1,2)", true, 2, 4, {0, 0, 1, 0, 0, 0, 1, 0}},
      {"1 1 6 0\n0 0 2 0 1 1\n", "SHAPET2(1,2)", true, 1, 6, {0, 0, 1, 0, 0.5, 0.5}},
      {"1 1 6 0\n0 0 2 0 1 1\n", "SHAPETU2(1,2)", true, 1, 6, {0, 0, 2, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    const gentest::TReadBack out = Transf(c.input, c.codes, c.byRows);
    const std::string what = std::string(c.codes) + (c.byRows ? " by rows" : " by columns");
    // Only the exact code text SYMD is expected to turn the type into a dissimilarity. Every other
    // case stays rectangular.
    const bool symmetric = std::string(c.codes) == "SYMD";
    EXPECT_EQ(out.header.type, symmetric ? mtDissimilarity : mtRectangular) << what;
    EXPECT_EQ(out.header.rows, c.rows) << what;
    EXPECT_EQ(out.header.cols, c.cols) << what;
    // None of these cases brings in a missing value, so the header must declare none.
    EXPECT_EQ(out.header.missingCode, 0) << what;
    ExpectValues(out.values, c.values, what);
  }
}

TEST_F(TransfRun, ShapeCoordinatesOfLandmarkRows) {
  const char* const triangle = "1 3 2 0\n0 0\n2 0\n1 1\n";
  // By columns, variables 1 and 2 are the x and y columns and each row is a landmark. The triangle
  // (0,0),(2,0),(1,1) on baseline 1-2 becomes (0,0),(1,0),(0.5,0.5), or (0,0),(2,0),(1,1)
  // unscaled.
  ExpectValues(Transf(triangle, "SHAPET(1,2)[1-2]", false).values, {0, 0, 1, 0, 0.5, 0.5}, "SHAPET");
  ExpectValues(Transf(triangle, "SHAPETU(1,2)[1-2]", false).values, {0, 0, 2, 0, 1, 1}, "SHAPETU");

  // Against the registration R computes by complex division.
  const testsupport::ReferenceTable& refs = gentest::Refs();
  // The codes are given in lower case, and the same words name the reference tables of 4 landmarks
  // by 2 coordinates.
  for (const char* code : {"shapet", "shapetu"}) {
    const std::string codes = std::string(code) + "(1,3)[1-2]";
    const gentest::TReadBack out = Transf(rtl::ReadWholeFile(Path("landmarks.qmx").string()), codes, false);
    // Row i, column j of the result sits at (i-1)*2+j-1 in the values, which are read row by row.
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 2; ++j)
        EXPECT_NEAR(out.values[static_cast<std::size_t>((i - 1) * 2 + j - 1)], refs.At(code, i, j), 1e-12) << codes;
  }
  // The listing holds only the last run, shapetu(1,3), so the baseline line is checked for that
  // run.
  EXPECT_TRUE(Listed("Baseline: x=1 y=2 left=1 right=3"));
}

TEST_F(TransfRun, DeletionsLeaveVariablesAndTheirLabelsOut) {
  // Keeping variables 2 to 3 of the five keeps their labels and their rows (3,4) and (5,6).
  const gentest::TReadBack kept = Transf(kFiveLabelled, "KEEP[2-3]");
  EXPECT_EQ(kept.header.rows, 2);
  EXPECT_EQ(kept.rowLabels, (std::vector<std::string>{"v2", "v3"}));
  ExpectValues(kept.values, {3, 4, 5, 6}, "KEEP[2-3]");

  // DEL[4-] is an open range to the last variable, which leaves v2 and v3. TRANSP then moves them
  // and their labels to the columns.
  const gentest::TReadBack columns = Transf(kFiveLabelled, "DELETE[1] DEL[4-] TRANSP");
  EXPECT_EQ(columns.header.rows, 2);
  EXPECT_EQ(columns.header.cols, 2);
  EXPECT_EQ(columns.colLabels, (std::vector<std::string>{"v2", "v3"}));
  ExpectValues(columns.values, {3, 5, 4, 6}, "DELETE DEL TRANSP");

  // KEEP after DELETE keeps its range again.
  EXPECT_EQ(Transf(kFiveLabelled, "DELETE[1-5] KEEP[4-5]").rowLabels, (std::vector<std::string>{"v4", "v5"}));
  // A reshaped variable is left out when its source was.
  EXPECT_EQ(Transf(kFiveLabelled, "DELETE[2] 1TO2").rowLabels,
            (std::vector<std::string>{"v1", "v1", "v3", "v3", "v4", "v4", "v5", "v5"}));
}

TEST_F(TransfRun, SymmetricDiagonalTreeAndGraphMatrices) {
  struct Case {
    const char* input;
    const char* codes;
    int type;
    int rows;
    Values values;
  };
  const char* const similarity = "3 3 3 0\n1\n0.5 2\n0.25 0.75 3\n";
  const char* const dissimilarity = "2 3L 3 0\na b c\n0\n2 0\n4 6 0\n";
  // A code whose result reverses the order of a similarity turns its type, so NEG and MUL(-2) give
  // dissimilarities. DIV(-1) RECIP turns it twice and ends a similarity. A range such as [3]
  // reaches the cells of row 3 and of column 3, which are positions 3 to 5 of the triangle.
  const Case cases[] = {
      {similarity, "NEG", mtDissimilarity, 3, {-1, -0.5, -2, -0.25, -0.75, -3}},
      {similarity, "MUL(2)", mtSimilarity, 3, {2, 1, 4, 0.5, 1.5, 6}},
      {similarity, "MUL(-2)", mtDissimilarity, 3, {-2, -1, -4, -0.5, -1.5, -6}},
      {similarity, "DIV(-1) RECIP", mtSimilarity, 3, {-1, -2, -0.5, -4, -4.0 / 3, -1.0 / 3}},
      {similarity, "ASIN[1]", mtDissimilarity, 3, {std::asin(1.0), std::asin(0.5), 2, std::asin(0.25), 0.75, 3}},
      {similarity, "ADD(1)[3]", mtSimilarity, 3, {1, 0.5, 2, 1.25, 1.75, 4}},
      {dissimilarity, "DELETE[2]", mtDissimilarity, 2, {0, 4, 0}},
      {dissimilarity, "KEEP[1-2] SQ", mtDissimilarity, 2, {0, 4, 0}},
      // Double-centring over the kept variables only.
      {dissimilarity, "DEL[3] DCENTER", mtSimilarity, 2, {-1, 1, -1}},
      {"4 3 3 0\n1 2 3\n", "DELETE[2] LOG", mtDiagonal, 2, {0, std::log10(3.0)}},
      {"4 3 3 0\n1 2 3\n", "SQ", mtDiagonal, 3, {1, 4, 9}},
      {"5 3 2 0\n1 2.5\n3 1.5\n2\n", "NEG", mtTreeSimilarity, 3, {-2.5, -1.5}},
      {"6 3 2 0\n1 2.5\n3 1.5\n2\n", "ADD(1)", mtTreeSimilarity, 3, {3.5, 2.5}},
      {"7 3 2 0\n1 2 0.5\n-1 3 2\n", "MUL(-1)", mtGraphSimilarity, 3, {-0.5, -2}},
      {"8 3 2 0\n1 2 0.5\n-1 3 2\n", "SQRT", mtGraphSimilarity, 3, {std::sqrt(0.5), std::sqrt(2.0)}},
  };
  // Every case runs by rows, which is the default direction.
  for (const Case& c : cases) {
    const gentest::TReadBack out = Transf(c.input, c.codes);
    EXPECT_EQ(out.header.type, c.type) << c.codes;
    EXPECT_EQ(out.header.rows, c.rows) << c.codes;
    ExpectValues(out.values, c.values, c.codes);
  }
  // Deleting variable 2 of the dissimilarity drops its label too, leaving a and c.
  EXPECT_EQ(Transf(dissimilarity, "DELETE[2]").rowLabels, (std::vector<std::string>{"a", "c"}));
}

// 9999 in a similarity or distance matrix may mark a coefficient that could
// not be computed: every code leaves the cell as it is, double-centring
// leaves it out of the means as it does a missing value, and the run says
// so. In a data matrix 9999 is a value like any other.
TEST_F(TransfRun, AMarkedCellOfASymmetricMatrixIsKept) {
  struct Case {
    const char* input;
    const char* codes;
    int type;
    Values values;
    bool warned;
  };
  const char* const marked = "3 3L 3 0\na b c\n1\n9999 1\n0.5 0.25 1\n";
  const char* const missing = "3 3L 3 1 -9\na b c\n1\n-9 1\n0.5 0.25 1\n";
  // The means of the rows' other cells: (1 + 0.5) / 2, (1 + 0.25) / 2, (0.5 + 0.25 + 1) / 3.
  const double r1 = 0.75, r2 = 0.625, r3 = 1.75 / 3, g = (r1 + r2 + r3) / 3;
  // The expected triangle in file order. Position 1 is the cell of row 2, column 1, which is left
  // uncentred with whatever marked it.
  const auto centred = [&](double absent) {
    return Values{1 - 2 * r1 + g, absent, 1 - 2 * r2 + g, 0.5 - r1 - r3 + g, 0.25 - r2 - r3 + g, 1 - 2 * r3 + g};
  };
  // Codes joined by + run in turn: -1+1=0 and -0.5+1=0.5, while the marked cell stays 9999. The
  // last case is a data matrix, where 9999 plus 1 gives 10000 and no warning.
  const Case cases[] = {
      {marked, "NEG", mtDissimilarity, {-1, 9999, -1, -0.5, -0.25, -1}, true},
      {marked, "MUL(-1)+ADD(1)", mtDissimilarity, {0, 9999, 0, 0.5, 0.75, 0}, true},
      {marked, "DCENTER", mtSimilarity, centred(9999), true},
      {missing, "DCENTER", mtSimilarity, centred(-9), false},
      {"1 1 2 0\n9999 1\n", "ADD(1)", mtRectangular, {10000, 2}, false},
  };
  // The pair is named by the row labels of the marked cell at row 2, column 1 of marked.
  const std::string warning =
      "The input holds the value 9999, which may mark a coefficient that could not be computed, for 1 pair of OTUs: "
      "(a, b); kept as 9999: it is not a value to transform";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    const gentest::TReadBack out = Transf(c.input, c.codes);
    EXPECT_EQ(out.header.type, c.type);
    ExpectValues(out.values, c.values, c.codes);
    // Warnings are cleared before each run, so each case must show exactly this one warning or
    // none.
    EXPECT_EQ(services.warnings, c.warned ? std::vector<std::string>{warning} : std::vector<std::string>{});
    EXPECT_EQ(Listed("Warning: " + warning), c.warned);
  }
  // With a declared missing value, the uncentred cell reads back as missing at position 1.
  EXPECT_EQ(Transf(missing, "DCENTER").MissingCells(), std::vector<std::size_t>{1});
}

TEST_F(TransfRun, CodesThatDoNotApplyAreRefused) {
  struct Case {
    const char* input;
    const char* codes;
    const char* message;
  };
  const char* const similarity = "3 2 2 0\n1\n0.5 2\n";
  const char* const tree = "5 3 2 0\n1 2.5\n3 1.5\n2\n";
  // KEEP[5-3] is a reversed range and keeps nothing. DEL[1] SYMD is refused even though the matrix
  // is square. By rows, kTwoByThree has three landmarks, so a baseline landmark of 4 or 0 is out
  // of range. SHAPET2 on four coordinates has two landmarks, so 3 is out of range, and so is a
  // baseline of one landmark twice.
  const Case cases[] = {
      {kFiveLabelled, "DELETE[1-5]", "All variables deleted, nothing to output"},
      {kFiveLabelled, "KEEP[5-3]", "All variables deleted, nothing to output"},
      {"1 3 3 0\n1 2 3\n4 5 6\n7 8 9\n", "SYMD LN", "No transformations can follow the SYMD or SYMS transformation"},
      {kTwoByThree, "SYMS", "Matrix must be square and no deletions for the SYMD & SYMS transformations"},
      {"1 2 2 0\n1 2\n3 4\n", "DEL[1] SYMD",
       "Matrix must be square and no deletions for the SYMD & SYMS transformations"},
      {kTwoByThree, "SHAPET(1,2)[1-1]", "The same variable cannot be used for both the x and y coordinate"},
      {kTwoByThree, "SHAPET(1,4)[1-2]", "Landmark number for baseline is out of range"},
      {kTwoByThree, "SHAPET(0,2)[1-2]", "Landmark number for baseline is out of range"},
      {"1 2 3 0\n1 1 3\n4 4 6\n", "SHAPET(1,2)[1-2]", "Baseline for shape coordinates is of zero length"},
      {"1 1 4 0\n0 0 1 1\n", "SHAPET2(1,3)", "Landmark number for baseline is out of range"},
      {"1 1 4 0\n0 0 1 1\n", "SHAPET2(2,2)", "Landmark number for baseline is out of range"},
      {kTwoByThree, "SHAPET2(1,2)", "Number of coordinates must be a multiple of 2"},
      {kTwoByThree, "1TO2", "number of elements not a correct multiple"},
      {kTwoByThree, "3TO1", "number of elements not a correct multiple"},
      {kTwoByThree, "DIVV(3)", "Variable number out of range: DIVV(3)"},
      {kTwoByThree, "SUBV(0)[2]", "Variable number out of range: SUBV(0)[2]"},
      {similarity, "DIVSUMY", "Transformation not defined for symmetric matrices"},
      {similarity, "SUBYBAR", "Transformation not defined for symmetric matrices"},
      {"4 2 2 0\n1 2\n", "DCENTER", "Transformation not defined for diagonal matrices"},
      {tree, "DIVSUMY", "Transformation not defined for tree matrices"},
      {tree, "DELETE[1]", "Transformation not defined for tree matrices"},
      {"7 3 1 0\n1 2 0.5\n", "DIVSUMY", "Transformation not defined for graph matrices"},
      {tree, "ADD(1)[2]", "Transformation must apply to all"},
  };
  // Each refusal runs by rows, the default direction.
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.input, c.codes), c.message) << c.codes;
}

// Missing values, present in the input or brought in by a code, read back as
// missing in exactly their cells; an introduced value is an integer that no
// value written equals.
TEST_F(TransfRun, MissingCellsReadBackAsMissing) {
  struct Case {
    const char* input;
    const char* codes;
    std::vector<std::size_t> missing;
    double missingValue;
  };
  // An introduced missing value is 99999 unless an input value would make it ambiguous: 99999.5 in
  // the input leads to 100001. DIVV(1) by the row 1 0 2 gives missing values at positions 1 and 4,
  // where it divides by 0. A declared -9 is kept as the missing value, and a missing input spreads
  // through DIVV and ADD. LN of 0, SQRT of -1 and RECIP of 0 each give one missing cell.
  const Case cases[] = {
      {"1 2 2 0\n0 1\n2 3\n", "LN", {0}, 99999},
      {"1 2 2 0\n99999.5 1\n0 3\n", "LN[2]", {2}, 100001},
      {"1 2 3 0\n1 0 2\n4 6 8\n", "DIVV(1)", {1, 4}, 99999},
      {"1 2 3 1 -9\n1 -9 0\n4 6 8\n", "DIVV(1) ADD(1)", {1, 2, 5}, -9},
      // A partial reshape leaves the entries of variable 2 empty.
      {"1 2 2 0\n1 2\n3 4\n", "1TO2[1]", {2, 3}, 99999},
      // The mean of a value and a missing value is missing.
      {"1 2 2 1 -9\n1 -9\n3 4\n", "SYMD", {1}, -9},
      {"3 2 2 0\n1\n0 2\n", "RECIP", {1}, 99999},
      {"4 2 2 0\n-1 4\n", "SQRT", {0}, 99999},
      {"5 3 2 0\n1 -2.5\n3 1.5\n2\n", "LN", {0}, 99999},
  };
  // Every case must set the missing code to 1, whether the input declared missing values or a code
  // brought them in.
  for (const Case& c : cases) {
    const gentest::TReadBack out = Transf(c.input, c.codes);
    EXPECT_EQ(out.header.missingCode, 1) << c.codes;
    EXPECT_EQ(out.header.missingValue, c.missingValue) << c.codes;
    EXPECT_EQ(out.MissingCells(), c.missing) << c.codes;
  }
}

}  // namespace
