/*
 * Computes, and writes to the listing, the statistics on the eigenvalues of a correlation or
 * variance-covariance matrix. CheckSimilarity reads the diagonal to get the trace and to tell
 * whether the matrix is a correlation matrix. ListEigenStatistics uses that kind, with the sample
 * size ns and the degrees of freedom df, to choose which tables to print. Each table has a
 * function that only computes numbers (BrokenStick, UnbiasedRoots, RootEqualityTests,
 * CorrelationTests) and a List helper in the anonymous namespace that formats them. Roots are
 * indexed from 0, largest first.
 */
#include "modules/ordination/eigenCompute.h"

#include <cmath>
#include <string>

#include "matrix/Constu.h"
#include "matrix/Matrixu.h"
#include "matrix/Probd.h"
#include "rtl/Convert.h"
#include "rtl/Format.h"

namespace {

// A diagonal element of a correlation matrix: within 1e-5 of 1.
bool IsUnitDiagonal(double aii) { return std::fabs(static_cast<long double>(aii) - 1.0L) <= 1e-5L; }

// Eigenvalues at or below this count as zero for the scaling.
constexpr double kEigenTolerance = 1e-8;

// Sums in extended precision; roots are stored as doubles.
using Roots = std::vector<double>;

// A negative statistic is clamped to 0 before ChiSqProb sees it, and the clamped value is what the
// test stores as x2.
TChiSquareTest ChiSquare(long double x2, long double df) {
  if (x2 < 0.0L) x2 = 0.0L;
  return {static_cast<double>(x2), static_cast<double>(df),
          ChiSqProb(static_cast<double>(x2), static_cast<double>(df))};
}

// df is cast to an integer for the %5d field. Every caller passes a whole number of degrees, so no
// fraction is lost.
void ListTestLine(const TChiSquareTest& test) {
  ListingWriteLine(
      rtl::Format("X2 = %12.4f df = %5d Prob = %8.4f", test.x2, static_cast<std::int32_t>(test.df), test.p));
}

// Only the number of roots matters here. The rows list expected percentages for components 1..n,
// not the observed eigenvalues, although the first column is headed Eigenvalue.
void ListBrokenStick(const Roots& roots) {
  ListingWriteLine("Proportions of variance expected using broken-stick model");
  ListingWriteLine(rtl::Format("%12s%12s", "Eigenvalue", "Expected"));
  const std::vector<double> expected = BrokenStick(static_cast<std::int32_t>(roots.size()));
  for (std::size_t k = 0; k < expected.size(); ++k) {
    ListingWriteLine(rtl::Format("%12d%12.4f", static_cast<std::int32_t>(k + 1), expected[k]));
  }
  ListingWriteLine("");
}

void ListUnbiasedRoots(const Roots& roots, std::int32_t ns) {
  ListingWriteLine("Variance-covariance matrix based upon a sample size of " + std::to_string(ns));
  ListingWriteLine("");
  ListingWriteLine("Unbiased estimates of eigenvalues and their SE");
  ListingWriteLine(rtl::Format("%12s%12s%12s", "Eigenvalue", "Estimate", "SE"));
  const std::vector<TRootEstimate> estimates = UnbiasedRoots(roots, ns);
  for (std::size_t i = 0; i < estimates.size(); ++i) {
    ListingWriteLine(
        rtl::Format("%12d%12.5f%12.5f", static_cast<std::int32_t>(i + 1), estimates[i].estimate, estimates[i].se));
  }
  ListingWriteLine("");
}

// The '+' after the index marks that row k tests root k together with all the roots after it.
void ListRootEquality(const Roots& roots, std::int32_t df) {
  ListingWriteLine(rtl::Format("Variance-covariance matrix based upon %d degrees of freedom", df));
  ListingWriteLine("");
  ListingWriteLine("Test of equality of roots");
  ListingWriteLine(rtl::Format("%12s%12s%12s%12s", "Eigenvalue", "X2", "df", "Prob"));
  const std::vector<TChiSquareTest> tests = RootEqualityTests(roots, df);
  for (std::size_t k = 0; k < tests.size(); ++k) {
    ListingWriteLine(rtl::Format("%11d+%12.3f%12d%12.4f", static_cast<std::int32_t>(k + 1), tests[k].x2,
                                 static_cast<std::int32_t>(tests[k].df), tests[k].p));
  }
}

// When any root from the second on is at or below 0, only the 'not possible' lines print and the
// listing stops there. The equal-correlations test appears only when firstDiffers was set.
void ListCorrelationTests(const Roots& roots, std::int32_t ns) {
  ListingWriteLine(rtl::Format("Correlation matrix based on a sample size of %d", ns));
  ListingWriteLine("");
  ListingWriteLine("Test that all eigenvalues are equal");
  ListingWriteLine("(= test that all correlations are equal to zero)");
  const TCorrelationTests tests = CorrelationTests(roots, ns);
  for (std::int32_t j : tests.nonPositive) {
    ListingWriteLine(rtl::Format("Test not possible since eigenvalue %d <= 0", j));
  }
  if (!tests.nonPositive.empty()) return;
  ListTestLine(tests.allEqual);
  ListingWriteLine("");
  ListingWriteLine(rtl::Format("Ln of determinate = %f", tests.lnDeterminant));
  ListingWriteLine("");
  if (!tests.firstDiffers) return;
  ListingWriteLine("Test that only the first eigenvalue is different from the rest");
  ListingWriteLine("(= test that all correlations are equal)");
  ListTestLine(*tests.firstDiffers);
  ListingWriteLine(rtl::Format("Estimated average correlation: %8.5f", tests.averageCorrelation));
}

}  // namespace

// Sums the first n diagonal cells (1-based) in long double, and calls the matrix a correlation
// matrix only if every cell passes IsUnitDiagonal. Writing the check as !(trace > 0) throws for a
// NaN trace as well as for 0 or less; n of 0 leaves the trace at 0 and also throws.
TSimilarityKind CheckSimilarity(const Rect_mx& a, std::int32_t n) {
  long double trace = 0.0L;
  bool correlation = true;
  for (std::int32_t i = 1; i <= n; ++i) {
    const double aii = a.getxij(i, i);
    trace += aii;
    if (!IsUnitDiagonal(aii)) correlation = false;
  }
  if (!(trace > 0.0L)) throw E_Morvapc("The sum of the diagonal elements is less than or equal to zero");
  return {static_cast<double>(trace), correlation};
}

// Returns Covariances at the first diagonal cell that is neither about 1 nor UndefinedCoefficient.
// A diagonal of 1s with some marked cells therefore still counts as Similarities, and n of 0 gives
// Similarities.
TMarkedValues EigenMarkedValues(const Rect_mx& a, std::int32_t n) {
  for (std::int32_t i = 1; i <= n; ++i) {
    const double aii = a.getxij(i, i);
    if (!IsUnitDiagonal(aii) && aii != UndefinedCoefficient) return TMarkedValues::Covariances;
  }
  return TMarkedValues::Similarities;
}

// The eigen option passed to EigenSym comes from ScalingFacts for the chosen item. The same matrix
// a is the input and, on return, holds the vectors.
void ScaledEigenvectors(Rect_mx& a, std::int32_t n, vect_mx& d, TScalingItem item, std::int32_t vectors) {
  std::int32_t count = 0;
  EigenSym(n, a, d, ScalingFacts(item).eigenOption, kEigenTolerance, count, vectors);
}

// Builds the harmonic tail from k = n downward, so each entry reuses the sum before it. Example n
// = 3: k=3 gives tail 1/3 and 11.11, k=2 gives 5/6 and 27.78, k=1 gives 11/6 and 61.11, which add
// up to 100. An n of 0 or less gives an empty vector.
std::vector<double> BrokenStick(std::int32_t n) {
  std::vector<double> expected(static_cast<std::size_t>(n > 0 ? n : 0));
  long double tail = 0.0L;  // 1/k + ... + 1/n, built from the end
  for (std::int32_t k = n; k >= 1; --k) {
    tail += 1.0L / k;
    expected[static_cast<std::size_t>(k - 1)] = static_cast<double>(100.0L * tail / n);
  }
  return expected;
}

// For each root li, s1 sums lj/(li - lj) over the other roots and s2 sums the squares of those
// terms. Any lj equal to li is skipped, so a repeated root causes no division by zero. The
// estimate is li(1 - s1/ns); the SE is li·sqrt(2/ns·(1 - s2/ns)), or 0 when that variance term is
// not positive. Example roots {3, 1}, ns = 10: for 3 the term is 1/2 and the estimate 2.85; for 1
// the term is -1.5 and the estimate 1.15.
std::vector<TRootEstimate> UnbiasedRoots(const Roots& roots, std::int32_t ns) {
  std::vector<TRootEstimate> estimates;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    const long double li = roots[i];
    long double s1 = 0.0L, s2 = 0.0L;
    for (std::size_t j = 0; j < roots.size(); ++j) {
      if (j == i || roots[j] == roots[i]) continue;
      const long double aj = roots[j] / (li - roots[j]);
      s1 += aj;
      s2 += aj * aj;
    }
    const long double v = (2.0L / ns) * (1.0L - s2 / ns);
    estimates.push_back(
        {static_cast<double>(li * (1.0L - s1 / ns)), v > 0.0L ? static_cast<double>(li * std::sqrt(v)) : 0.0});
  }
  return estimates;
}

// Row k compares the last q = n - k + 1 roots using x2 = df·(q·ln(sum/q) - Σ ln root), with (q -
// 1)(q + 2)/2 degrees of freedom. Roots at or below 0 leave both sums but not q, and if none is
// positive x2 is 0. Example: last two roots 2 and 2, df = 10: x2 = 10·(2 ln 2 - 2 ln 2) = 0 with 2
// degrees. Fewer than two roots give no rows.
std::vector<TChiSquareTest> RootEqualityTests(const Roots& roots, std::int32_t df) {
  const auto n = static_cast<std::int32_t>(roots.size());
  std::vector<TChiSquareTest> tests;
  for (std::int32_t k = 1; k < n; ++k) {
    const std::int32_t q = n - k + 1;
    long double sum = 0.0L, logs = 0.0L;
    for (std::int32_t j = k; j <= n; ++j) {
      const double root = roots[static_cast<std::size_t>(j - 1)];
      if (root <= 0.0) continue;
      sum += root;
      logs += std::log(static_cast<long double>(root));
    }
    const long double x2 = sum > 0.0L ? df * (q * std::log(sum / q) - logs) : 0.0L;
    tests.push_back(ChiSquare(x2, (q - 1) * (q + 2) / 2));
  }
  return tests;
}

// roots[0] is read without a check, so roots must hold at least one value. nonPositive records
// 1-based positions from 2 on; the first root is not checked.
TCorrelationTests CorrelationTests(const Roots& roots, std::int32_t ns) {
  const auto n = static_cast<std::int32_t>(roots.size());
  TCorrelationTests tests;
  for (std::int32_t j = 2; j <= n; ++j) {
    if (roots[static_cast<std::size_t>(j - 1)] <= 0.0) tests.nonPositive.push_back(j);
  }
  if (!tests.nonPositive.empty()) return tests;

  // The log of every root goes into logsAll, which is the ln of the determinant. Roots 2..n also
  // feed logsRest and sumRest for the second test.
  long double logsAll = std::log(static_cast<long double>(roots[0])), logsRest = 0.0L, sumRest = 0.0L;
  for (std::int32_t j = 2; j <= n; ++j) {
    const long double root = roots[static_cast<std::size_t>(j - 1)];
    logsAll += std::log(root);
    logsRest += std::log(root);
    sumRest += root;
  }
  // The multiplier is ns - (2n + 5)/6, and the all-equal test has n(n - 1)/2 degrees of freedom.
  // Example n = 4, ns = 20: factor 17.83, 6 degrees of freedom.
  const long double factor = ns - (2.0L * n + 5.0L) / 6.0L;
  tests.allEqual = ChiSquare(-factor * logsAll, n * (n - 1) / 2);
  tests.lnDeterminant = static_cast<double>(logsAll);
  if (n < 2) return tests;

  // A correlation matrix's roots sum to n, so r is one minus the mean of roots 2..n. Example n = 4
  // with roots 2.5, 0.5, 0.5, 0.5: r = 0.5, x2 = 0, and df = 5 - 0.75·3·2/4 = 3.875, which
  // rtl::Round turns into whole degrees.
  const long double r = 1.0L - sumRest / (n - 1);
  const long double x2 = (factor - 2.0L / 3.0L) * ((n - 1) * std::log(sumRest / (n - 1)) - logsRest);
  const long double df = (n - 2) * (n + 1) / 2.0L - (1.0L - r * r) * (n - 1) * (n - 2) / n;
  tests.firstDiffers = ChiSquare(x2, static_cast<long double>(rtl::Round(df)));
  tests.averageCorrelation = static_cast<double>(r);
  return tests;
}

// Unbiased roots and root-equality tests are made only for a covariance matrix, and the
// correlation tests only for a correlation matrix; each also needs its count above 0. AbortCheck
// between tables lets a cancel stop the listing before the next table.
void ListEigenStatistics(const Roots& roots, const TSimilarityKind& kind, std::int32_t ns, std::int32_t df) {
  const auto n = static_cast<std::int32_t>(roots.size());
  ListingWriteLine(rtl::Format("Average root: %12.4f", kind.trace / n));
  ListingWriteLine("");
  ListBrokenStick(roots);
  AbortCheck();
  if (!kind.correlation && ns > 0) ListUnbiasedRoots(roots, ns);
  AbortCheck();
  if (!kind.correlation && df > 0) ListRootEquality(roots, df);
  if (kind.correlation && ns > 0) ListCorrelationTests(roots, ns);
}
