/*
 * Checks the warning given when input holds 9999, the value that may mark a coefficient that could
 * not be computed. Each case's matrix goes through a scan that notes where 9999 stands: TMarkScan
 * over cells of data, or ScanForMark over a symmetric matrix. MarkedInputWarning turns that scan,
 * the kind of values with their row and column labels, and the way the caller uses the mark into
 * text. WarnOfMarkedInput sends that text to the listing and to a warning box, which
 * RecordedServices collects. A header that declares 9999 missing silences the warning, while
 * another declared value leaves it in place.
 */
#include "matrix/UndefinedMark.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matrix/MatrixFiles.h"
#include "tests/support/RecordedServices.h"

namespace {

// Missing-value codes handed to TMarkScan and Sym_mx: kNone declares nothing, and kDeclared
// declares the case's missingValue.
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kDeclared = 1;

// A matrix whose cells a warning names: rows a, b, c; data columns x, y, z.
struct Case {
  const char* name;
  // Chooses the path and matrix type that Scan takes, and the words of the warning: pairs of OTUs,
  // variables, variances or cells.
  TMarkedValues values;
  std::vector<std::vector<double>> rows;  // the lower triangle with the diagonal, or the rows of data
  std::int32_t missingCode;
  double missingValue;
  // Chooses the warning's ending: TakenAsValue says how 9999 ranks among the values, and Kept says
  // it stays 9999 untransformed.
  TMarkUse use;
  std::string warning;  // empty: none
};

// Labels of a matrix of three rows or columns.
void PutLabels(Label_mx& labels, const char* first, const char* second, const char* third) {
  // Positions start at 1, so a warning names row 1 by the first label.
  labels.PutLabel(1, first);
  labels.PutLabel(2, second);
  labels.PutLabel(3, third);
}

// The scan a module makes: over a symmetric matrix that carries the header's
// missing value, or over the cells of data.
TMarkScan Scan(const Case& c) {
  // n is the number of rows; in a symmetric case, row i holds i values, the lower triangle with
  // its diagonal.
  const auto n = static_cast<std::int32_t>(c.rows.size());
  // Maps the 1-based matrix indices to the 0-based vectors.
  const auto at = [&c](std::int32_t i, std::int32_t j) {
    return c.rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  };
  if (c.values == TMarkedValues::Data) {
    TMarkScan scan(c.missingCode, c.missingValue);
    for (std::int32_t i = 1; i <= n; ++i) {
      // Every data row is read as wide as the first, so the data cases give rows of equal width.
      for (std::int32_t j = 1; j <= static_cast<std::int32_t>(c.rows[0].size()); ++j) scan.Note(i, j, at(i, j));
    }
    return scan;
  }
  // Distances make a dissimilarity matrix and every other kind (similarities, covariances,
  // correlations) a similarity matrix; the case's missing code and value go with it.
  Sym_mx m(c.values == TMarkedValues::Distances ? mtDissimilarity : mtSimilarity, n, c.missingCode, c.missingValue);
  for (std::int32_t i = 1; i <= n; ++i) {
    // Only j <= i is stored, matching the lower-triangle rows of the case.
    for (std::int32_t j = 1; j <= i; ++j) m.putxij(i, j, at(i, j));
  }
  return ScanForMark(m, true);
}

const std::string kMayMark = "The input holds the value 9999, which may mark a ";

// Every kind of matrix a warning may see, the mark on the diagonal and off
// it, and a header that declares 9999, or another value, or nothing missing:
// the words name objects or variables, variances or covariances, cells of
// data, and a declared missing value is never taken for the mark or a value.
TEST(UndefinedMark, TheWarningNamesWhatTheMatrixHolds) {
  // In CovariancesAndAVariance, the 9999s at (2, 1) and (3, 1) are the covariances of (a, b) and
  // (a, c), and the one at (2, 2) is the variance of b. In DistanceBelowALargerOne, the cell 12000
  // exceeds the mark, so the warning says 9999 is not the largest and quotes 12000.
  const std::vector<Case> cases = {
      {"DistanceOffTheDiagonal",
       TMarkedValues::Distances,
       {{0}, {9999, 0}, {2, 3, 0}},
       kNone,
       0,
       TMarkUse::TakenAsValue,
       kMayMark + "coefficient that could not be computed, for 1 pair of OTUs: (a, b); taken as a value, the largest "
                  "distance of the input"},
      {"DistanceBelowALargerOne",
       TMarkedValues::Distances,
       {{0}, {9999, 0}, {12000, 3, 0}},
       kNone,
       0,
       TMarkUse::TakenAsValue,
       kMayMark + "coefficient that could not be computed, for 1 pair of OTUs: (a, b); taken as a value, not the "
                  "largest: the input holds distances up to 12000"},
      {"SimilarityOnTheDiagonal",
       TMarkedValues::Similarities,
       {{9999}, {0.5, 1}, {0.2, 0.3, 1}},
       kNone,
       0,
       TMarkUse::TakenAsValue,
       kMayMark + "coefficient that could not be computed, for 1 OTU with itself: a; taken as a value, the largest "
                  "similarity of the input"},
      {"SimilarityKeptByATransformation",
       TMarkedValues::Similarities,
       {{1}, {9999, 1}, {0.2, 0.3, 1}},
       kNone,
       0,
       TMarkUse::Kept,
       kMayMark + "coefficient that could not be computed, for 1 pair of OTUs: (a, b); kept as 9999: it is not a "
                  "value to transform"},
      {"VarianceOnTheDiagonal",
       TMarkedValues::Covariances,
       {{9999}, {1, 4}, {2, 1, 5}},
       kNone,
       0,
       TMarkUse::TakenAsValue,
       kMayMark + "value that could not be computed, for the variance of 1 variable: a; taken as a value, the largest "
                  "variance or covariance of the input"},
      {"CovariancesAndAVariance",
       TMarkedValues::Covariances,
       {{4}, {9999, 9999}, {9999, 1, 5}},
       kNone,
       0,
       TMarkUse::TakenAsValue,
       kMayMark + "value that could not be computed, for the covariances of 2 pairs of variables: (a, b), (a, c), and "
                  "the variance of 1 variable: b; taken as a value, the largest variance or covariance of the input"},
      {"CorrelationOffTheDiagonal",
       TMarkedValues::Correlations,
       {{1}, {9999, 1}, {0.2, 0.3, 1}},
       kNone,
       0,
       TMarkUse::TakenAsValue,
       kMayMark + "coefficient that could not be computed, for the correlation of 1 pair of variables: (a, b); taken "
                  "as a value, the largest correlation of the input"},
      {"CorrelationOnTheDiagonal",
       TMarkedValues::Correlations,
       {{9999}, {0.5, 1}, {0.2, 0.3, 9999}},
       kNone,
       0,
       TMarkUse::TakenAsValue,
       kMayMark + "coefficient that could not be computed, for the correlations of 2 variables with themselves: a, "
                  "c; taken as a value, the largest correlation of the input"},
      {"DataOnAndOffTheDiagonal",
       TMarkedValues::Data,
       {{1, 9999, 3}, {4, 9999, 6}},
       kNone,
       0,
       TMarkUse::TakenAsValue,
       kMayMark + "value that could not be computed, for 2 cells: (a, y), (b, y); taken as a value, the largest value "
                  "of the input"},
      {"DistanceDeclared9999Missing",
       TMarkedValues::Distances,
       {{0}, {9999, 0}, {2, 3, 0}},
       kDeclared,
       9999,
       TMarkUse::TakenAsValue,
       ""},
      {"VarianceDeclared9999Missing",
       TMarkedValues::Covariances,
       {{9999}, {1, 4}, {2, 1, 5}},
       kDeclared,
       9999,
       TMarkUse::TakenAsValue,
       ""},
      {"DataDeclared9999Missing",
       TMarkedValues::Data,
       {{1, 9999, 3}, {4, 5, 6}},
       kDeclared,
       9999,
       TMarkUse::TakenAsValue,
       ""},
      {"DistanceDeclaredOtherMissing",
       TMarkedValues::Distances,
       {{0}, {9999, 0}, {99999, 3, 0}},
       kDeclared,
       99999,
       TMarkUse::TakenAsValue,
       kMayMark + "coefficient that could not be computed, for 1 pair of OTUs: (a, b); taken as a value, the largest "
                  "distance of the input"},
      {"CorrelationDeclaredOtherMissing",
       TMarkedValues::Correlations,
       {{1}, {-99, 1}, {9999, 0.3, 1}},
       kDeclared,
       -99,
       TMarkUse::TakenAsValue,
       kMayMark + "coefficient that could not be computed, for the correlation of 1 pair of variables: (a, c); taken "
                  "as a value, the largest correlation of the input"},
      {"DataDeclaredOtherMissing",
       TMarkedValues::Data,
       {{1, 9999, 3}, {4, 5, 99999}},
       kDeclared,
       99999,
       TMarkUse::TakenAsValue,
       kMayMark + "value that could not be computed, for 1 cell: (a, y); taken as a value, the largest value of the "
                  "input"},
  };
  // Three labels each: the data cases use only two rows, and a cell at row 1, column 2 is named
  // (a, y).
  Label_mx rows(3);
  Label_mx columns(3);
  PutLabels(rows, "a", "b", "c");
  PutLabels(columns, "x", "y", "z");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty expected string means no text at all is produced for that case.
    EXPECT_EQ(MarkedInputWarning(Scan(c), {c.values, &rows, &columns}, c.use), c.warning);
  }
}

// The warning goes to the listing and to a warning box, once; a matrix without
// 9999 says nothing, and rows without labels are named by number.
TEST(UndefinedMark, TheWarningIsListedAndShown) {
  // Only the cell at row 3, column 2 holds 9999; the warning names it as the pair (2, 3), smaller
  // number first.
  Sym_mx marked(mtDissimilarity, 3);
  marked.putxij(3, 2, 9999);
  // Gathers what goes to the listing (lines) and to the warning box (warnings) for the checks
  // below.
  const testsupport::RecordedServices services;
  // A matrix without 9999 adds nothing, so one entry in each vector shows that the second call
  // warned once. With nullptr for labels, rows are named by number.
  WarnOfMarkedInput(ScanForMark(Sym_mx(mtDissimilarity, 3), false), nullptr, false);
  WarnOfMarkedInput(ScanForMark(marked, false), nullptr, false);
  const std::string text = kMayMark +
                           "coefficient that could not be computed, for 1 pair of OTUs: (2, 3); taken as a value, "
                           "the largest distance of the input";
  // The listing line carries a "Warning: " prefix, while the box gets the bare text.
  EXPECT_EQ(services.lines, std::vector<std::string>{"Warning: " + text});
  EXPECT_EQ(services.warnings, std::vector<std::string>{text});
}

}  // namespace
