// Symmetric eigen-analysis: Householder reduction to tridiagonal form, QL
// iterations with implicit shifts, a decreasing sort and the caller's scaling
// of the eigenvectors, all on extended-precision working copies.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "matrix/MatrixFiles.h"
#include "matrix/Matrixu.h"
#include "matrix/MatrixuWork.h"
#include "rtl/Convert.h"
#include "rtl/Format.h"
#include "rtl/ScopeGuard.h"
#include "rtl/Workers.h"

using matrixu::LMatrix;
using matrixu::LVector;

namespace {

// A matrix of order 0 has no eigenvalues, and the working vectors of the
// reduction have no room for one: refused before anything is made.
void RefuseEmptyOrder(std::int32_t n) {
  if (n < 1) throw E_Morvapc_Algebra("Eigen-analysis of a matrix of order " + rtl::IntToStr(n) + " is not defined");
}

// The input matrix, transposed: t(j, i) holds a(i, j), so that row i of a,
// which the reduction walks along, is the contiguous column i of t.
LMatrix TransposedCopy(const Rect_mx& a, std::int32_t n) {
  LMatrix t(n, n);
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = 1; j <= n; ++j) t(j, i) = a.getxij(i, j);
  return t;
}

void TransposeInPlace(LMatrix& t, std::int32_t n) {
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = i + 1; j <= n; ++j) std::swap(t(i, j), t(j, i));
}

// The update of the lower triangle that a reduction step leaves owed to the
// rows of the next: a(j, k) -= u_j·p_k + p_j·u_k, k = 1..j, with u the step's
// Householder vector and p its g/h corrected by hh.
struct OwedUpdate {
  const double* u = nullptr;  // none owed
  const LVector* p = nullptr;
};

void BringRowUpToDate(double* aj, std::int32_t j, const OwedUpdate& owed) {
  const LVector& p = *owed.p;
  const long double uj = owed.u[j], pj = p[j];
  for (std::int32_t k = 1; k <= j; ++k) aj[k] -= uj * p[k] + pj * owed.u[k];
}

// g[j] := Σ a(j, k)·w_k over k = 1..j for the rows j = first..last, the
// products in double and each sum in increasing k: the part of row j's
// product up to the diagonal. Eight rows go side by side over the columns
// they share, so that their sums run independently.
void AddRowProducts(const LMatrix& t, const double* w, std::int32_t first, std::int32_t last, LVector& g) {
  std::int32_t j = first;
  for (; j + 7 <= last; j += 8) {
    const double *a0 = t.Column(j), *a1 = t.Column(j + 1), *a2 = t.Column(j + 2), *a3 = t.Column(j + 3),
                 *a4 = t.Column(j + 4), *a5 = t.Column(j + 5), *a6 = t.Column(j + 6), *a7 = t.Column(j + 7);
    long double s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, s3 = 0.0L, s4 = 0.0L, s5 = 0.0L, s6 = 0.0L, s7 = 0.0L;
    for (std::int32_t k = 1; k <= j; ++k) {
      const double wk = w[k];
      s0 += a0[k] * wk;
      s1 += a1[k] * wk;
      s2 += a2[k] * wk;
      s3 += a3[k] * wk;
      s4 += a4[k] * wk;
      s5 += a5[k] * wk;
      s6 += a6[k] * wk;
      s7 += a7[k] * wk;
    }
    long double sum[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
    // Columns j + 1..j + 7 lie below the diagonal in only some of the eight.
    for (std::int32_t r = 1; r < 8; ++r) {
      const double* ar = t.Column(j + r);
      for (std::int32_t k = j + 1; k <= j + r; ++k) sum[r] += ar[k] * w[k];
    }
    for (std::int32_t r = 0; r < 8; ++r) g[j + r] = sum[r];
  }
  for (; j <= last; ++j) {
    const double* aj = t.Column(j);
    long double s = 0.0L;
    for (std::int32_t k = 1; k <= j; ++k) s += aj[k] * w[k];
    g[j] = s;
  }
}

// Rows fetched ahead while walking down the columns.
constexpr std::int32_t kRowsAhead = 32;

// g[k] += Σ a(j, k)·w_j over j = k + 1..l for k = first..last, each sum in
// increasing j: the part of row k's product that lies above the diagonal,
// read down column k of the lower triangle. Eight columns, a cache line of
// each row, go side by side.
void AddColumnProducts(const LMatrix& t, const double* w, std::int32_t first, std::int32_t last, std::int32_t l,
                       LVector& g) {
  std::int32_t k = first;
  for (; k + 7 <= last; k += 8) {
    long double sum[8];
    for (std::int32_t c = 0; c < 8; ++c) sum[c] = g[k + c];
    // Rows k + 1..k + 7 reach below the diagonal in only some of the eight.
    for (std::int32_t j = k + 1; j <= std::min(k + 7, l); ++j) {
      const double* aj = t.Column(j) + k;
      for (std::int32_t c = 0; c < j - k; ++c) sum[c] += aj[c] * w[j];
    }
    long double g0 = sum[0], g1 = sum[1], g2 = sum[2], g3 = sum[3], g4 = sum[4], g5 = sum[5], g6 = sum[6], g7 = sum[7];
    for (std::int32_t j = k + 8; j <= l; ++j) {
      const double* aj = t.Column(j) + k;
      // The rows lie a whole row apart, too far for the processor to fetch
      // the next ones ahead by itself.
      if (j + kRowsAhead <= l) __builtin_prefetch(t.Column(j + kRowsAhead) + k);
      const double wj = w[j];
      g0 += aj[0] * wj;
      g1 += aj[1] * wj;
      g2 += aj[2] * wj;
      g3 += aj[3] * wj;
      g4 += aj[4] * wj;
      g5 += aj[5] * wj;
      g6 += aj[6] * wj;
      g7 += aj[7] * wj;
    }
    g[k] = g0;
    g[k + 1] = g1;
    g[k + 2] = g2;
    g[k + 3] = g3;
    g[k + 4] = g4;
    g[k + 5] = g5;
    g[k + 6] = g6;
    g[k + 7] = g7;
  }
  for (; k <= last; ++k) {
    long double gk = g[k];
    for (std::int32_t j = k + 1; j <= l; ++j) gk += t.Column(j)[k] * w[j];
    g[k] = gk;
  }
}

// Rows or columns in one piece of a step's work shared out over the team.
constexpr std::int32_t kRowsPerPiece = 32;

std::int32_t PiecesOf(std::int32_t rows) { return (rows + kRowsPerPiece - 1) / kRowsPerPiece; }

// Rows first..last of piece `piece` of rows 1..rows, the last piece first:
// rows grow longer down the triangle, so the longest are shared out first.
std::pair<std::int32_t, std::int32_t> RowsOfPiece(std::int32_t piece, std::int32_t rows) {
  const std::int32_t block = PiecesOf(rows) - 1 - piece;
  return {block * kRowsPerPiece + 1, std::min(rows, (block + 1) * kRowsPerPiece)};
}

// Householder reduction of a symmetric matrix to tridiagonal form. The
// matrix is given transposed (a(i, j) at t(j, i)), so that row i of a, which
// the reduction walks along, is the contiguous column i of t; only its lower
// triangle is read. On exit d holds the diagonal, e[2..n] the sub-diagonal and
// h[i] the h of step i (0 where row i was left as it was); row i of a keeps
// that step's Householder vector u in columns 1..i-1 and a(j, i) = u_j / h.
//
// Steps run from row n up. The update of the lower triangle that step i makes
// is carried out row by row while step i - 1 forms its product with the same
// rows. The product g = a·u of a step is shared out over the team: first each
// row is brought up to date and multiplied up to the diagonal, then the part
// above the diagonal is added column by column. Every element still takes the
// same operations in the same order, and each sum runs in increasing index
// order, so the results are those of the steps taken one after the other,
// whatever the number of threads.
void ReduceToTridiagonal(LMatrix& t, std::int32_t n, LVector& d, LVector& e, LVector& h, rtl::WorkerTeam& team,
                         matrixu::DecompositionProgress progress = {}) {
  AbortCheck();
  auto a = [&t](std::int32_t i, std::int32_t j) -> double& { return t(j, i); };
  LVector g(n), pending(n);
  OwedUpdate owed;
  const long double cubed = static_cast<long double>(n) * n * n;
  for (std::int32_t i = n; i >= 2; --i) {
    progress.Report(1.0L - static_cast<long double>(i) * i * i / cubed);
    const std::int32_t l = i - 1;
    double* ai = t.Column(i);  // ai[k] = a(i, k)
    if (owed.u) BringRowUpToDate(ai, i, owed);
    long double hi = 0.0L;
    if (l > 1) {
      long double scale = 0.0L;
      for (std::int32_t k = 1; k <= l; ++k) scale += std::fabs(ai[k]);
      if (scale == 0.0L) {
        e[i] = ai[l];
      } else {
        for (std::int32_t k = 1; k <= l; ++k) {
          ai[k] /= scale;
          hi += ai[k] * ai[k];
        }
        const long double f = ai[l];
        const long double gi = f >= 0.0L ? -std::sqrt(hi) : std::sqrt(hi);
        e[i] = scale * gi;
        hi -= f * gi;
        ai[l] = f - gi;
      }
    } else {
      e[i] = ai[l];
    }
    h[i] = hi;
    if (hi == 0.0L) {
      if (owed.u) {
        team.ForEach(PiecesOf(l), [&](std::int32_t piece) {
          const auto [first, last] = RowsOfPiece(piece, l);
          for (std::int32_t j = first; j <= last; ++j) BringRowUpToDate(t.Column(j), j, owed);
        });
      }
      owed = {};
      continue;
    }
    // g := a·u over the leading l × l block (lower triangle, mirrored).
    team.ForEach(PiecesOf(l), [&](std::int32_t piece) {
      const auto [first, last] = RowsOfPiece(piece, l);
      for (std::int32_t j = first; j <= last; ++j) {
        if (owed.u) BringRowUpToDate(t.Column(j), j, owed);
        a(j, i) = ai[j] / hi;
      }
      AddRowProducts(t, ai, first, last, g);
    });
    team.ForEach(PiecesOf(l), [&](std::int32_t piece) {
      const std::int32_t first = piece * kRowsPerPiece + 1;
      AddColumnProducts(t, ai, first, std::min(l, first + kRowsPerPiece - 1), l, g);
    });
    long double f = 0.0L;
    for (std::int32_t j = 1; j <= l; ++j) {
      pending[j] = g[j] / hi;
      f += pending[j] * ai[j];
    }
    const long double hh = f / (hi + hi);
    for (std::int32_t j = 1; j <= l; ++j) pending[j] -= hh * ai[j];
    owed = {ai, &pending};
  }
  h[1] = 0.0L;
  e[1] = 0.0L;
  for (std::int32_t i = 1; i <= n; ++i) d[i] = t(i, i);
}

// Threads for the reduction of a matrix of order n: a few hundred rows a
// thread at least, as a step's work is shared out anew for every row.
std::int32_t ReductionThreads(std::int32_t n) {
  constexpr std::int32_t kRowsPerThread = 200;
  return std::clamp(n / kRowsPerThread, 1, rtl::WorkerLimit());
}

// Forms the orthogonal transformation of the reduction, Q = P_n···P_3 with
// P_i = I - u·uᵀ/h[i], in t (still transposed; the steps' vectors are used up).
void FormTransformation(LMatrix& t, std::int32_t n, const LVector& h) {
  auto a = [&t](std::int32_t i, std::int32_t j) -> double& { return t(j, i); };
  LVector g(n);
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t l = i - 1;
    double* ai = t.Column(i);
    if (h[i] != 0.0L) {
      for (std::int32_t j = 1; j <= l; ++j) g[j] = 0.0L;
      for (std::int32_t k = 1; k <= l; ++k) {
        const double* ak = t.Column(k);
        for (std::int32_t j = 1; j <= l; ++j) g[j] += ai[k] * ak[j];
      }
      for (std::int32_t k = 1; k <= l; ++k) {
        double* ak = t.Column(k);
        const long double aki = ak[i];
        for (std::int32_t j = 1; j <= l; ++j) ak[j] -= g[j] * aki;
      }
    }
    ai[i] = 1.0L;
    for (std::int32_t j = 1; j <= l; ++j) a(j, i) = ai[j] = 0.0L;
  }
}

// Q·x for the vectors x (each of n entries, one after the other), where Q is
// the transformation of the reduction (its vectors still in t, transposed),
// as the columns 1.. of z.
void FormVectors(const LMatrix& t, std::int32_t n, const LVector& h, std::vector<long double>& x, LMatrix& z) {
  const std::size_t count = x.size() / static_cast<std::size_t>(n);
  matrixu::DecompositionProgress progress(0.9L, 1.0L);
  const auto length = static_cast<std::size_t>(n);
  std::vector<double> scaled(length + 1);
  // Q·x = P_n(···(P_3·x)).
  for (std::int32_t i = 3; i <= n; ++i) {
    if (h[i] == 0.0L) continue;
    progress.Report(static_cast<long double>(i) * i / (static_cast<long double>(n) * n));
    const std::int32_t l = i - 1;
    const double* u = t.Column(i);                                                        // u[k] = a(i, k)
    for (std::int32_t k = 1; k <= l; ++k) scaled[static_cast<std::size_t>(k)] = t(i, k);  // a(k, i) = u_k / h
    matrixu::ReflectVectors(x.data(), length, count, u, scaled.data(), 1, l, [](long double s) { return -s; });
  }
  for (std::size_t j = 0; j < count; ++j) {
    double* column = z.Column(static_cast<std::int32_t>(j) + 1);
    for (std::size_t k = 0; k < length; ++k) column[k + 1] = static_cast<double>(x[j * length + k]);
  }
}

// Moves the sub-diagonal e[2..n] to e[1..n-1], where the QL iterations take it.
void ShiftSubdiagonal(LVector& e, std::int32_t n) {
  if (n > 1) {
    for (std::int32_t i = 2; i <= n; ++i) e[i - 1] = e[i];
    e[n] = 0.0L;
  }
}

// QL iterations with implicit shifts on the tridiagonal (d, e) for the
// eigenvalues first..last in turn; each rotation that carries the vectors
// along goes to rotate(p, q, c, s), which records it. beforeIteration() runs
// before each iteration: the abort check, where the user's thread iterates.
template <class Rotate, class BeforeIteration>
void QlIterations(LVector& d, LVector& e, std::int32_t n, std::int32_t first, std::int32_t last, Rotate rotate,
                  BeforeIteration beforeIteration) {
  for (std::int32_t l = first; l <= last; ++l) {
    for (int iter = 0;; ++iter) {
      std::int32_t m = l;
      for (; m <= n - 1; ++m) {
        const long double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        if (std::fabs(e[m]) + dd == dd) break;
      }
      if (m == l) break;
      beforeIteration();
      if (iter == 30) throw E_Morvapc_Algebra("Problem with convergence in TQLI");
      long double g = (d[l + 1] - d[l]) / (2.0L * e[l]);
      long double r = std::sqrt(g * g + 1.0L);
      g = d[m] - d[l] + e[l] / (g + (g >= 0.0L ? r : -r));
      long double s = 1.0L, c = 1.0L, p = 0.0L;
      for (std::int32_t i = m - 1; i >= l; --i) {
        const long double f = s * e[i];
        const long double b = c * e[i];
        if (std::fabs(f) >= std::fabs(g)) {
          c = g / f;
          r = std::sqrt(c * c + 1.0L);
          e[i + 1] = f * r;
          s = 1.0L / r;
          c *= s;
        } else {
          s = f / g;
          r = std::sqrt(s * s + 1.0L);
          e[i + 1] = g * r;
          c = 1.0L / r;
          s *= c;
        }
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2.0L * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        rotate(i + 1, i, c, s);
      }
      d[l] -= p;
      e[l] = g;
      e[m] = 0.0L;
    }
  }
}

// QL iterations on the tridiagonal (d, e); the rotations that carry the
// vectors along are recorded, not applied.
void TqliWork(LVector& d, LVector& e, std::int32_t n, matrixu::PlaneRotations& rotations) {
  AbortCheck();
  ShiftSubdiagonal(e, n);
  QlIterations(
      d, e, n, 1, n,
      [&rotations](std::int32_t p, std::int32_t q, long double c, long double s) { rotations.Add(p, q, c, s); },
      AbortCheck);
}

// The QL iterations when only a few vectors are formed. Their rotations, some
// n² of 40 bytes each, would not all fit in memory at once for a large
// matrix. So the iterations run once for the eigenvalues, keeping the state
// (d, e) where each stretch of some 64·n rotations begins; then once more,
// stretch by stretch from the last back to the first, each stretch recording
// its rotations to turn the vectors with before they are dropped. The
// iterations repeat exactly, so the vectors are those of one long record.
class QlInStretches {
 public:
  // The eigenvalues in d, unordered.
  void Iterate(LVector& d, LVector& e, std::int32_t n) {
    AbortCheck();
    ShiftSubdiagonal(e, n);
    const std::size_t stretch = 64 * static_cast<std::size_t>(n);
    std::size_t rotations = stretch;
    for (std::int32_t l = 1; l <= n; ++l) {
      if (rotations >= stretch) {
        starts_.push_back({l, d, e});
        rotations = 0;
      }
      QlIterations(
          d, e, n, l, l, [&rotations](std::int32_t, std::int32_t, long double, long double) { ++rotations; },
          AbortCheck);
    }
  }

  // The columns c of R₁···R_T for c in columns, one after the other in x.
  // The team replays a few stretches side by side while one of its threads
  // turns the vectors with the stretches replayed before them.
  void ProductColumns(const std::vector<std::int32_t>& columns, std::vector<long double>& x, std::int32_t n,
                      rtl::WorkerTeam& team, matrixu::DecompositionProgress progress) const {
    constexpr std::size_t kStretchesAtOnce = 3;
    matrixu::PlaneRotations::ColumnProduct product(columns, n);
    const std::size_t batch = std::min(static_cast<std::size_t>(team.Size()), kStretchesAtOnce);
    std::vector<matrixu::PlaneRotations> replayed(batch), turning(batch);
    std::size_t toTurn = 0;  // stretches waiting in turning, the later first
    for (std::size_t end = starts_.size(); end > 0 || toTurn > 0;) {
      progress.Report(1.0L - static_cast<long double>(end) / static_cast<long double>(starts_.size()));
      AbortCheck();
      const std::size_t taken = std::min(batch, end);
      team.ForEach(static_cast<std::int32_t>(taken) + 1, [&](std::int32_t piece) {
        if (piece == 0) {
          for (std::size_t k = 0; k < toTurn; ++k) product.Turn(turning[k]);
        } else {
          const auto k = static_cast<std::size_t>(piece - 1);
          Replay(end - 1 - k, n, replayed[k]);
        }
      });
      std::swap(replayed, turning);
      toTurn = taken;
      end -= taken;
    }
    product.Take(x);
  }

 private:
  // Records the rotations of stretch k.
  void Replay(std::size_t k, std::int32_t n, matrixu::PlaneRotations& rotations) const {
    LVector d = starts_[k].d, e = starts_[k].e;
    const std::int32_t last = k + 1 < starts_.size() ? starts_[k + 1].l - 1 : n;
    rotations.Clear();
    QlIterations(
        d, e, n, starts_[k].l, last,
        [&rotations](std::int32_t p, std::int32_t q, long double c, long double s) { rotations.Add(p, q, c, s); },
        [] {});
  }

  // The state in which the iterations for eigenvalue l begin.
  struct Start {
    std::int32_t l;
    LVector d, e;
  };
  std::vector<Start> starts_;
};

// Selection sort into decreasing order; among equal largest remaining values
// the one with the highest index moves up. exchange(i, k) carries the
// vectors along.
template <class Exchange>
void SortEigenWork(LVector& d, std::int32_t n, Exchange exchange) {
  AbortCheck();
  for (std::int32_t i = 1; i < n; ++i) {
    std::int32_t k = i;
    long double p = d[i];
    for (std::int32_t j = i + 1; j <= n; ++j)
      if (d[j] >= p) {
        k = j;
        p = d[j];
      }
    if (k != i) {
      d[k] = d[i];
      d[i] = p;
      exchange(i, k);
    }
  }
}

// Options of the eigen-analysis: 1 λ, 2 none, 3 √λ, 4 1/√λ, 5 1/λ.
constexpr matrixu::ScaleOptions kEigenScaling = {matrixu::VectorScale::Value, matrixu::VectorScale::One,
                                                 matrixu::VectorScale::Root, matrixu::VectorScale::InverseRoot,
                                                 matrixu::VectorScale::Inverse};

// Counts the eigenvalues above tol and scales the vectors in columns
// 1..formed of z.
void ScaleEigenvectorsWork(std::int32_t n, std::int32_t formed, LMatrix& z, const LVector& d, std::int32_t option,
                           double tol, std::int32_t& count) {
  matrixu::ScaleFactor(kEigenScaling, option, 1.0L);  // refuses an unknown option before anything changes
  count = 0;
  for (std::int32_t j = 1; j <= n; ++j) {
    long double factor = 0.0L;
    if (d[j] > tol) {
      ++count;
      factor = matrixu::ScaleFactor(kEigenScaling, option, d[j]);
    }
    if (j > formed) continue;
    if (z(1, j) < 0.0L) factor = -factor;
    if (option == 2 && !(factor < 0.0L)) continue;
    double* column = z.Column(j);
    for (std::int32_t i = 1; i <= z.Rows(); ++i) column[i] = factor == 0.0L ? 0.0L : column[i] * factor;
  }
}

// Forming the whole transformation and turning it costs about as much as
// forming half the vectors one by one; below order 64 either costs too
// little to choose.
bool FormsEveryVector(std::int32_t n, std::int32_t vectors) { return n < 64 || 2 * vectors > n; }

// Reduction, QL, sort and scaling of a's leading n×n block; a receives the
// first `vectors` eigenvectors (the other columns zero) and d the
// eigenvalues, partly computed when a step fails.
void EigenPipeline(std::int32_t n, Rect_mx& a, vect_mx& d, std::int32_t option, double tol, std::int32_t& count,
                   std::int32_t vectors) {
  RefuseEmptyOrder(n);
  if (vectors < 0 || vectors > n) throw E_Morvapc_Internal("Eigenvectors wanted out of range");
  matrixu::RefuseNonFinite(a, n, n, true);
  LMatrix z = TransposedCopy(a, n);
  LVector values(n), e(n), h(n);
  const rtl::ScopeExit storeValues([&] { values.StoreTo(d, n); });
  const bool everyVector = FormsEveryVector(n, vectors);
  rtl::WorkerTeam team(ReductionThreads(n));
  ReduceToTridiagonal(
      z, n, values, e, h, team,
      everyVector ? matrixu::DecompositionProgress(0.0L, 0.3L) : matrixu::DecompositionProgress(0.0L, 0.85L));
  std::vector<std::int32_t> order(static_cast<std::size_t>(n));
  for (std::int32_t i = 1; i <= n; ++i) order[static_cast<std::size_t>(i - 1)] = i;
  auto sortValues = [&] {
    SortEigenWork(values, n, [&](std::int32_t i, std::int32_t k) {
      std::swap(order[static_cast<std::size_t>(i - 1)], order[static_cast<std::size_t>(k - 1)]);
    });
    order.resize(static_cast<std::size_t>(vectors));
  };
  LMatrix formed(n, vectors);
  if (everyVector) {
    FormTransformation(z, n, h);
    TransposeInPlace(z, n);
    {
      matrixu::PlaneRotations rotations;
      const rtl::ScopeFail storeVectors([&] { z.StoreTo(a, n, n); });
      const rtl::ScopeExit turn([&] { rotations.TurnColumns(z, n, {0.35L, 1.0L}); });
      TqliWork(values, e, n, rotations);
    }
    sortValues();
    for (std::int32_t j = 1; j <= vectors; ++j)
      std::copy_n(z.Column(order[static_cast<std::size_t>(j - 1)]) + 1, n, formed.Column(j) + 1);
  } else {
    QlInStretches ql;
    ql.Iterate(values, e, n);
    sortValues();
    std::vector<long double> x;
    ql.ProductColumns(order, x, n, team, {0.85L, 0.9L});
    FormVectors(z, n, h, x, formed);
  }
  ScaleEigenvectorsWork(n, vectors, formed, values, option, tol, count);
  formed.StoreTo(a, n, vectors);
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = vectors + 1; j <= n; ++j) a.putxij(i, j, 0.0);
}

}  // namespace

bool EigenSym(std::int32_t n, Rect_mx& a, vect_mx& d, std::int32_t option, double tol, std::int32_t& count,
              std::int32_t vectors) {
  long double trace = 0.0L;
  for (std::int32_t i = 1; i <= n; ++i) trace += a.getxij(i, i);
  EigenPipeline(n, a, d, option, tol, count, vectors < 0 ? n : vectors);
  ListEigenvalues(n, d, static_cast<double>(trace));
  return true;
}

bool EigenSymNoListing(std::int32_t n, Rect_mx& a, vect_mx& d, std::int32_t option, double tol, std::int32_t& count,
                       std::int32_t vectors) {
  EigenPipeline(n, a, d, option, tol, count, vectors < 0 ? n : vectors);
  return true;
}

void Tred2(Rect_mx& a, std::int32_t n, vect_mx& d, vect_mx& e) {
  RefuseEmptyOrder(n);
  LMatrix t = TransposedCopy(a, n);
  LVector dw(n), ew(n), h(n);
  rtl::WorkerTeam team(ReductionThreads(n));
  ReduceToTridiagonal(t, n, dw, ew, h, team);
  FormTransformation(t, n, h);
  TransposeInPlace(t, n);
  t.StoreTo(a, n, n);
  dw.StoreTo(d, n);
  ew.StoreTo(e, n);
}

void Tqli(vect_mx& d, vect_mx& e, std::int32_t n, Rect_mx& z) {
  LVector dw = LVector::From(d, n), ew = LVector::From(e, n);
  LMatrix zw = LMatrix::From(z, n, n);
  matrixu::PlaneRotations rotations;
  const rtl::ScopeExit store([&] {
    rotations.TurnColumns(zw, n);
    zw.StoreTo(z, n, n);
    dw.StoreTo(d, n);
    ew.StoreTo(e, n);
  });
  TqliWork(dw, ew, n, rotations);
}

void SortEigen(vect_mx& d, Rect_mx& z, std::int32_t n) {
  LVector dw = LVector::From(d, n);
  LMatrix zw = LMatrix::From(z, n, n);
  SortEigenWork(dw, n, [&zw](std::int32_t i, std::int32_t k) { zw.SwapColumns(i, k); });
  zw.StoreTo(z, n, n);
  dw.StoreTo(d, n);
}

void ScaleEigenvectors(std::int32_t n, Rect_mx& z, vect_mx& d, std::int32_t option, double tol, std::int32_t& count) {
  LMatrix zw = LMatrix::From(z, n, n);
  ScaleEigenvectorsWork(n, n, zw, LVector::From(d, n), option, tol, count);
  zw.StoreTo(z, n, n);
}

namespace {

// True when a running total of eigenvalues exceeds the total it is a share
// of by more than rounding: the eigenvalues of a matrix add up to its trace
// only to within a few units in the last place.
bool ExceedsTotal(long double cumulative, double total) {
  constexpr long double kRelativeTolerance = 1e-12L;
  return cumulative - total > kRelativeTolerance * std::fabs(total);
}

}  // namespace

void ListEigenvalues(std::int32_t n, const vect_mx& d, double sum) {
  for (std::int32_t i = 1; i <= n; ++i) {
    if (!std::isfinite(d.Get(i))) RefuseOverflow("Eigenvalue " + rtl::IntToStr(i), d.Get(i));
  }
  if (!std::isfinite(sum)) RefuseOverflow("Sum of eigenvalues", sum);
  const int w = n >= 1 && d.Get(1) > 1e9 ? 24 : 12;
  ListingWriteLine("");
  if (sum > 0.0) {
    ListingWriteLine(rtl::Format("%3s %*s %12s %12s", "i", w, "Eigenvalue", "Percent", "Cumulative"));
    long double cum = 0.0L;
    for (std::int32_t i = 1; i <= n; ++i) {
      const double value = d.Get(i);
      cum += value;
      const double percent = static_cast<double>(100.0L * value / sum);
      if (ExceedsTotal(cum, sum))
        ListingWriteLine(rtl::Format("%3d %*.8f %12.4f %12s", i, w, value, percent, " > 100% "));
      else
        ListingWriteLine(
            rtl::Format("%3d %*.8f %12.4f %12.4f", i, w, value, percent, static_cast<double>(100.0L * cum / sum)));
    }
  }
  ListingWriteLine(rtl::Format("Sum of eigenvalues = %*.6f", w, sum));
}
