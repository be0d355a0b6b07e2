#include "modules/ordination/cpcaFit.h"

#include <cmath>
#include <string>

#include "matrix/Constu.h"
#include "matrix/Matrixu.h"
#include "matrix/Probd.h"
#include "rtl/Convert.h"
#include "rtl/Format.h"
#include "shell/Progress.h"

namespace {

// Both sweep schemes stop after this many sweeps even when not converged.
constexpr std::int32_t kMaxSweeps = 15;
// The G step stops when s moved less than this.
constexpr double kRotationConvergence = 0.0001;

std::unique_ptr<Rect_mx> Identity(std::int32_t p) {
  auto m = std::make_unique<Rect_mx>(p, p);
  m->Fill(0.0);
  for (std::int32_t i = 1; i <= p; ++i) m->putxij(i, i, 1.0);
  return m;
}

std::unique_ptr<Rect_mx> CopyOf(const Rect_mx& m) {
  auto copy = std::make_unique<Rect_mx>(m.rows(), m.cols());
  m.CopyTo(*copy);
  return copy;
}

// Largest absolute element-wise difference; 0 for an empty matrix.
double LargestChange(const Rect_mx& now, const Rect_mx& before) {
  double largest = 0;
  for (std::int32_t i = 1; i <= now.rows(); ++i)
    for (std::int32_t j = 1; j <= now.cols(); ++j)
      largest = std::max(largest, std::fabs(now.getxij(i, j) - before.getxij(i, j)));
  return largest;
}

// Columns j and l of m := (c m_j + s m_l, c m_l - s m_j), in the form the FG
// sweep uses (with tau = s / (1 + c)).
void RotateColumns(Rect_mx& m, std::int32_t j, std::int32_t l, const TCpcaRotation& r) {
  // The tau form equals c x + s y when c² + s² = 1, which the normalised rotations give. With c =
  // 0.6 and s = 0.8, tau = 0.5, and column values (1, 0) become 0.6 and -0.8.
  const double tau = r.s / (1.0 + r.c);
  for (std::int32_t row = 1; row <= m.rows(); ++row) {
    const double x = m.getxij(row, j);
    const double y = m.getxij(row, l);
    m.putxij(row, j, x + r.s * (y - tau * x));
    m.putxij(row, l, y - r.s * (x + tau * y));
  }
}

// S := R^T S R in the plane of j and l, both triangles kept.
void RotateSymmetric(Rect_mx& s, std::int32_t j, std::int32_t l, const TCpcaRotation& r) {
  const double a = s.getxij(j, j), b = s.getxij(j, l), d = s.getxij(l, l);
  // The diagonal formulas are c²a + 2csb + s²d and s²a - 2csb + c²d written with t = s / c. Other
  // rows turn as in RotateColumns, and each value is put on both sides so the matrix stays
  // symmetric.
  const double t = r.s / r.c, c2 = r.c * r.c;
  const double tau = r.s / (1.0 + r.c);
  s.putxij(j, j, (a + 2.0 * t * b + t * t * d) * c2);
  s.putxij(l, l, (t * t * a - 2.0 * t * b + d) * c2);
  const double jl = ((d - a) * t + (1.0 - t * t) * b) * c2;
  s.putxij(j, l, jl);
  s.putxij(l, j, jl);
  for (std::int32_t m = 1; m <= s.rows(); ++m) {
    if (m == j || m == l) continue;
    const double x = s.getxij(m, j);
    const double y = s.getxij(m, l);
    const double mj = x + r.s * (y - tau * x);
    const double ml = y - r.s * (x + tau * y);
    s.putxij(m, j, mj);
    s.putxij(j, m, mj);
    s.putxij(m, l, ml);
    s.putxij(l, m, ml);
  }
}

Tarrayi PairOf(const Rect_mx& s, std::int32_t j, std::int32_t l) {
  return {s.getxij(j, j), s.getxij(j, l), s.getxij(l, j), s.getxij(l, l)};
}

// H^T S H for the p x 2 matrix H of columns j and l of b.
Tarrayi ProjectedPair(const Rect_mx& s, const Rect_mx& b, std::int32_t j, std::int32_t l) {
  // Each pair costs O(p²) per group here, against O(p) when the group matrices are rotated in
  // place.
  Tarrayi t;
  for (std::int32_t r = 1; r <= s.rows(); ++r) {
    for (std::int32_t q = 1; q <= s.rows(); ++q) {
      const double v = s.getxij(r, q);
      t.a11 += b.getxij(r, j) * v * b.getxij(q, j);
      t.a12 += b.getxij(r, j) * v * b.getxij(q, l);
      t.a21 += b.getxij(r, l) * v * b.getxij(q, j);
      t.a22 += b.getxij(r, l) * v * b.getxij(q, l);
    }
  }
  return t;
}

// Sweeps over every pair of columns until B settles. rotatePair finds and
// applies the rotation of one pair.
template <class RotatePair>
TCpcaConvergence Sweep(Rect_mx& b, double convergence, RotatePair rotatePair, bool progressPerSweep) {
  const std::int32_t p = b.rows();
  TCpcaConvergence result;
  for (;;) {
    Progress("", -2);
    ++result.iterations;
    // b is copied before each sweep so its change can be measured.
    const std::unique_ptr<Rect_mx> before = CopyOf(b);
    for (std::int32_t j = 1; j < p; ++j)
      for (std::int32_t l = j + 1; l <= p; ++l) rotatePair(j, l);
    result.criterion = LargestChange(b, *before);
    if (progressPerSweep) {
      Progress("Iterations", static_cast<std::int32_t>(rtl::Round((result.iterations - 1) / 15.0L)));
    }
    // At least one sweep always runs, so iterations is at least 1.
    if (result.criterion < convergence || result.iterations >= kMaxSweeps) return result;
  }
}

// ln det of a copy of m; false when a pivot falls below the tolerance.
bool LnDeterminant(const Rect_mx& m, double tolerance, double& lnDet) {
  // Inverting a copy leaves m as it was; MatInverse's determinant output gives the logarithm.
  const std::unique_ptr<Rect_mx> copy = CopyOf(m);
  double det = 0;
  if (!MatInverse(*copy, det, true, tolerance)) return false;
  lnDet = std::log(det);
  return true;
}

void ListTest(double x2, double df, double p) {
  ListingWriteLine(rtl::Format("X2 = %10.5f P = %7.5f", x2, p));
  ListingWriteLine(rtl::Format("df = %10.0f", df));
}

}  // namespace

void CpcaCovariance(const Rect_mx& x, Rect_mx& s) {
  // Means come first, then each covariance with divisor n - 1: column values 1, 2, 3 have mean 2
  // and variance (1 + 0 + 1) / 2 = 1. Only the lower triangle is summed and mirrored; n must
  // exceed 1, which the driver's n > p check gives.
  const std::int32_t n = x.rows(), p = x.cols();
  std::vector<long double> mean(static_cast<std::size_t>(p) + 1, 0.0L);
  for (std::int32_t j = 1; j <= p; ++j) {
    for (std::int32_t r = 1; r <= n; ++r) mean[static_cast<std::size_t>(j)] += x.getxij(r, j);
    mean[static_cast<std::size_t>(j)] /= n;
  }
  for (std::int32_t j = 1; j <= p; ++j) {
    // A cancel stops here at once: half a matrix must not reach the fit.
    AbortCheck();
    for (std::int32_t l = 1; l <= j; ++l) {
      long double sum = 0.0L;
      for (std::int32_t r = 1; r <= n; ++r) {
        sum +=
            (x.getxij(r, j) - mean[static_cast<std::size_t>(j)]) * (x.getxij(r, l) - mean[static_cast<std::size_t>(l)]);
      }
      const double v = static_cast<double>(sum / (n - 1));
      s.putxij(j, l, v);
      s.putxij(l, j, v);
    }
  }
}

std::unique_ptr<Rect_mx> CpcaPooled(const TCpcaGroups& groups, double& det) {
  const std::int32_t p = groups.p();
  auto w = std::make_unique<Rect_mx>(p, p);
  long double freedom = 0.0L;
  // Groups are weighted by their degrees of freedom: sizes 10 and 20 give 27 in all, so they weigh
  // 9/27 and 19/27.
  for (double n : groups.sizes) freedom += n - 1.0;
  for (std::int32_t j = 1; j <= p; ++j) {
    for (std::int32_t l = 1; l <= p; ++l) {
      long double sum = 0.0L;
      for (std::int32_t i = 0; i < groups.g(); ++i) {
        sum += (groups.sizes[static_cast<std::size_t>(i)] - 1.0) * groups.covariances[i].getxij(j, l);
      }
      w->putxij(j, l, static_cast<double>(sum / freedom));
    }
  }
  const std::unique_ptr<Rect_mx> factor = CopyOf(*w);
  // The determinant comes from inverting a copy; w is returned unchanged.
  MatInverse(*factor, det, true, 1e-200);
  return w;
}

std::array<double, 2> CpcaEigen2x2(const Tarrayi& t) {
  // lambda - t11 = root - half, taken as t12^2 / (root + half) when half is
  // positive: near convergence t12 is tiny and the difference would cancel
  // to nothing, leaving the rotation unfinished.
  const double half = (t.a11 - t.a22) / 2.0;
  const double root = std::sqrt(half * half + t.a12 * t.a12);
  const double rise = half > 0.0 ? t.a12 * t.a12 / (root + half) : root - half;
  const double r = std::sqrt(rise * rise + t.a12 * t.a12);
  // r is this small only when t12 and rise are both near 0, that is a diagonal block whose first
  // element is the larger; no rotation is then needed.
  if (r < 1e-10) return {1.0, 0.0};
  // The vector (t12, lambda - t11) for the larger eigenvalue. With t11 = 3, t22 = 1, t12 = 1: half
  // is 1, root is about 1.414, rise about 0.414, and the result about (0.924, 0.383).
  return {t.a12 / r, rise / r};
}

TCpcaRotation CpcaGAlgorithm(const Tarray& t, const std::vector<double>& sizes) {
  TCpcaRotation r;
  const std::size_t g = t.size();
  std::vector<double> weights(g);
  // At most g rounds, each reweighting the groups by the rotation found in the round before.
  for (std::size_t round = 0; round < g; ++round) {
    const double sOld = r.s;
    const double cc = r.c * r.c, ss = r.s * r.s, cs = r.c * r.s;
    Tarrayi sum;
    for (std::size_t i = 0; i < g; ++i) {
      // d1 and d2 are the diagonal of the group's block turned by the current rotation. Both must
      // be positive; a NaN also fails the test and is refused.
      const double d1 = cc * t[i].a11 + ss * t[i].a22 + 2.0 * cs * t[i].a12;
      const double d2 = cc * t[i].a22 + ss * t[i].a11 - 2.0 * cs * t[i].a21;
      if (!(d1 > 0.0) || !(d2 > 0.0)) {
        throw E_Morvapc(rtl::Format("Problem in convergence in GALG for group %d", static_cast<std::int32_t>(i + 1)));
      }
      weights[i] = sizes[i] * (d1 - d2) / (d1 * d2);
    }
    for (std::size_t i = 0; i < g; ++i) {
      sum.a11 += weights[i] * t[i].a11;
      sum.a12 += weights[i] * t[i].a12;
      sum.a21 += weights[i] * t[i].a21;
      sum.a22 += weights[i] * t[i].a22;
    }
    // Of the columns (v1, v2) and (-v2, v1) the one with the larger first
    // component, turned so that it is not negative.
    const std::array<double, 2> v = CpcaEigen2x2(sum);
    const std::array<double, 2> column = std::fabs(v[0]) >= std::fabs(v[1]) ? v : std::array<double, 2>{-v[1], v[0]};
    // The chosen column's first component is the larger in size and both are normalised, so c is
    // at least about 0.707. The turn is then at most 45 degrees, and t = s / c in RotateSymmetric
    // stays within 1.
    r.c = std::fabs(column[0]);
    r.s = column[0] < 0.0 ? -column[1] : column[1];
    if (std::fabs(r.s - sOld) < kRotationConvergence) break;
  }
  return r;
}

TCpcaConvergence CpcaFGIterate(TCpcaGroups& groups, Rect_mx& b, double convergence) {
  // B is reset to the identity whatever it held. The group matrices are rotated in place, so on
  // return each holds its covariances in the frame of B.
  const std::unique_ptr<Rect_mx> identity = Identity(groups.p());
  identity->CopyTo(b);
  Progress("Iterating", 5);
  Tarray pair(static_cast<std::size_t>(groups.g()));
  const TCpcaConvergence result = Sweep(
      b, convergence,
      [&](std::int32_t j, std::int32_t l) {
        for (std::int32_t i = 0; i < groups.g(); ++i)
          pair[static_cast<std::size_t>(i)] = PairOf(groups.covariances[i], j, l);
        const TCpcaRotation r = CpcaGAlgorithm(pair, groups.sizes);
        RotateColumns(b, j, l, r);
        for (std::int32_t i = 0; i < groups.g(); ++i) RotateSymmetric(groups.covariances[i], j, l, r);
      },
      true);
  Progress("Done", 80);
  ListingWriteLine("");
  ListingWriteLine(
      rtl::Format("Convergence criterion = %10.6f after %d iterations.", result.criterion, result.iterations));
  // A run that reached kMaxSweeps is only noted, not refused.
  if (result.criterion >= convergence) ListingWriteLine("Convergence criterion not as small as expected.");
  return result;
}

TCpcaConvergence CpcaSlowAlgorithm(TCpcaGroups& groups, Rect_mx& b, double convergence) {
  // The group matrices stay untouched during the sweeps; each pair is projected through the
  // current B. Only at the end is each replaced by MatAtBA of b and itself, built in a separate
  // matrix first.
  Tarray pair(static_cast<std::size_t>(groups.g()));
  const TCpcaConvergence result = Sweep(
      b, convergence,
      [&](std::int32_t j, std::int32_t l) {
        for (std::int32_t i = 0; i < groups.g(); ++i) {
          pair[static_cast<std::size_t>(i)] = ProjectedPair(groups.covariances[i], b, j, l);
        }
        RotateColumns(b, j, l, CpcaGAlgorithm(pair, groups.sizes));
      },
      false);
  if (result.criterion >= convergence) {
    ListingWriteLine(rtl::Format("Convergence criterion %f not as small as expected.", result.criterion));
  }
  const std::int32_t p = groups.p();
  for (std::int32_t i = 0; i < groups.g(); ++i) {
    Rect_mx rotated(p, p);
    MatAtBA(b, groups.covariances[i], rotated);
    rotated.CopyTo(groups.covariances[i]);
  }
  return result;
}

void CpcaSortComponents(TCpcaGroups& groups, Rect_mx& b) {
  const std::int32_t p = groups.p();
  std::vector<double> sums(static_cast<std::size_t>(p) + 1, 0.0);
  // Components are ordered by the sum over groups of their variance, largest first, by selection:
  // sums 2, 5, 3 become 5, 3, 2. With >=, the last of equal sums is picked.
  for (std::int32_t j = 1; j <= p; ++j)
    for (std::int32_t i = 0; i < groups.g(); ++i)
      sums[static_cast<std::size_t>(j)] += groups.covariances[i].getxij(j, j);
  const auto swapColumns = [](Rect_mx& m, std::int32_t a, std::int32_t c) {
    for (std::int32_t r = 1; r <= m.rows(); ++r) {
      const double x = m.getxij(r, a);
      m.putxij(r, a, m.getxij(r, c));
      m.putxij(r, c, x);
    }
  };
  const auto swapRows = [](Rect_mx& m, std::int32_t a, std::int32_t c) {
    for (std::int32_t q = 1; q <= m.cols(); ++q) {
      const double x = m.getxij(a, q);
      m.putxij(a, q, m.getxij(c, q));
      m.putxij(c, q, x);
    }
  };
  for (std::int32_t place = 1; place < p; ++place) {
    std::int32_t largest = place;
    for (std::int32_t j = place + 1; j <= p; ++j)
      if (sums[static_cast<std::size_t>(j)] >= sums[static_cast<std::size_t>(largest)]) largest = j;
    if (largest == place) continue;
    std::swap(sums[static_cast<std::size_t>(place)], sums[static_cast<std::size_t>(largest)]);
    // A column of B moves together with the matching row and column of each group matrix, so the
    // fit stays consistent.
    swapColumns(b, place, largest);
    for (std::int32_t i = 0; i < groups.g(); ++i) {
      swapRows(groups.covariances[i], place, largest);
      swapColumns(groups.covariances[i], place, largest);
    }
  }
}

void CpcaFastAlgorithm(TCpcaGroups& groups, Rect_mx& b, Rect_mx& lam, double convergence) {
  const std::int32_t p = groups.p();
  Progress("Trying fast algorithm", 20);
  TRectMxList unrotated;
  // Copies are taken first because CpcaFGIterate rotates the group matrices in place.
  for (std::int32_t i = 0; i < groups.g(); ++i) unrotated.Add(CopyOf(groups.covariances[i]));
  const TCpcaConvergence fast = CpcaFGIterate(groups, b, convergence);
  // Fewer than 2 sweeps means the change after the first sweep was already below the criterion.
  if (fast.iterations < 2) {
    ListingWriteLine("Fast algorithm failed, trying original (slower) method.");
    // Each pair of neighbouring rows turned by the angle whose cosine and
    // sine stand as 0.7 to 0.6; taken as they stand (0.7 and 0.6) the
    // pairs would shrink B, and the rotations of the slower method keep
    // whatever B they start from, so B would not be orthogonal.
    const double length = std::sqrt(0.7 * 0.7 + 0.6 * 0.6);
    const double c = 0.7 / length, s = 0.6 / length;
    for (std::int32_t j = 1; j < p; ++j) {
      for (std::int32_t r = 1; r <= p; ++r) {
        const double x = b.getxij(j, r), y = b.getxij(j + 1, r);
        b.putxij(j, r, c * x + s * y);
        b.putxij(j + 1, r, c * y - s * x);
      }
    }
    // The slower scheme starts again from the matrices as read.
    for (std::int32_t i = 0; i < groups.g(); ++i) unrotated[i].CopyTo(groups.covariances[i]);
    CpcaSlowAlgorithm(groups, b, convergence);
  }
  Progress("Sorting eigenvalues and vectors", 85);
  CpcaSortComponents(groups, b);
  // lam must be g x p; row i holds group i's fitted diagonal after sorting.
  for (std::int32_t i = 1; i <= groups.g(); ++i)
    for (std::int32_t j = 1; j <= p; ++j) lam.putxij(i, j, groups.covariances[i - 1].getxij(j, j));
}

TCpcaStatistics CpcaStatistics(const TCpcaGroups& fitted, std::int32_t totalSize, double pooledDet, const Rect_mx& b) {
  // Model X² sums n_i times (sum of ln of the fitted diagonal minus ln det), which is 0 when every
  // fitted matrix is diagonal. Degrees of freedom are (g - 1) p (p - 1) / 2, for example 12 for 3
  // groups of 4 variables.
  const std::int32_t p = fitted.p(), g = fitted.g();
  TCpcaStatistics stats;
  long double x2 = 0.0L;
  for (std::int32_t i = 0; i < g; ++i) {
    const Rect_mx& f = fitted.covariances[i];
    double lnDet = 0;
    if (!LnDeterminant(f, 1e-20, lnDet)) {
      throw E_Morvapc("Determinate of covariances among CPC is 0 for group " + rtl::IntToStr(i + 1));
    }
    long double lnDiagonal = 0.0L;
    for (std::int32_t j = 1; j <= p; ++j) lnDiagonal += std::log(f.getxij(j, j));
    x2 += fitted.sizes[static_cast<std::size_t>(i)] * (lnDiagonal - lnDet);
  }
  stats.modelX2 = static_cast<double>(x2);
  stats.modelDf = (g - 1) * p * (p - 1) * 0.5;

  // N ln det of the pooled matrix, minus n_i ln det of B diag(F_i) B^T for each group; degrees of
  // freedom are (g - 1) p.
  long double y = totalSize * std::log(static_cast<long double>(pooledDet));
  Rect_mx c(p, p);
  for (std::int32_t i = 0; i < g; ++i) {
    const Rect_mx& f = fitted.covariances[i];
    for (std::int32_t r = 1; r <= p; ++r) {
      for (std::int32_t q = 1; q <= p; ++q) {
        long double sum = 0.0L;
        for (std::int32_t j = 1; j <= p; ++j) sum += b.getxij(r, j) * f.getxij(j, j) * b.getxij(q, j);
        c.putxij(r, q, static_cast<double>(sum));
      }
    }
    const std::unique_ptr<Rect_mx> factor = CopyOf(c);
    double det = 0;
    // The determinant comes from inverting a copy and is kept for the per-group listing.
    MatInverse(*factor, det, true, 1e-20);
    stats.componentDeterminants.push_back(det);
    y -= fitted.sizes[static_cast<std::size_t>(i)] * std::log(static_cast<long double>(det));
  }
  stats.equalityY = static_cast<double>(y);
  stats.equalityDf = (g - 1) * p;
  return stats;
}

void CpcaTests(const TCpcaGroups& fitted, std::int32_t totalSize, double pooledDet, const Rect_mx& b) {
  const TCpcaStatistics stats = CpcaStatistics(fitted, totalSize, pooledDet, b);
  // One variable leaves the model nothing to constrain (0 degrees of
  // freedom): it fits, with a probability of 1 rather than the probability
  // function's mark of a test it could not compute.
  const double modelP = stats.modelDf > 0 ? ChiSqProb(stats.modelX2, stats.modelDf) : 1.0;
  ListingWriteLine("");
  ListingWriteLine("Test for common principal components model:");
  ListTest(stats.modelX2, stats.modelDf, modelP);
  // Both tests reject at the 0.05 level.
  ListingWriteLine(modelP < 0.05 ? "The models does not seem to fit." : "The model seems to fit.");
  ListingWriteLine("Note: this test assumes large sample sizes.");
  ListingWriteLine("");

  ListingWriteLine("Determinate of pooled within-groups matrix:");
  ListingWriteLine(rtl::Format("  %e", pooledDet));
  ListingWriteLine("");
  ListingWriteLine("Determinates of covariance among common PCAs for each group:");
  for (std::size_t i = 0; i < stats.componentDeterminants.size(); ++i) {
    ListingWriteLine(rtl::Format("%7d  %e", static_cast<std::int32_t>(i + 1), stats.componentDeterminants[i]));
  }
  ListingWriteLine("");
  ListingWriteLine("Test of equality of covariance matrices versus the");
  ListingWriteLine("common principal components model:");
  // A statistic not above 0 is listed as not defined rather than tested.
  if (stats.equalityY > 0.0) {
    const double p = ChiSqProb(stats.equalityY, stats.equalityDf);
    ListTest(stats.equalityY, stats.equalityDf, p);
    ListingWriteLine(p < 0.05 ? "The covariance matrices do not seem to be homogeneous."
                              : "The covariance matrices seem to be homogeneous.");
  } else {
    ListingWriteLine(" *not defined* (X2 value < 0)");
  }
}
