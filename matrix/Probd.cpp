#include "matrix/Probd.h"

#include <cmath>

namespace {

bool probError = false;

// Series and continued fractions stop when the last step changes the result
// by less than this fraction of it. Near x = a the series terms shrink slowly
// and the tail left behind is many times the last term, so the bound is kept
// well below the accuracy the callers print (1e-6 at df in the thousands).
constexpr long double kEps = 1e-10L;

// The loops converge in a number of steps that grows with the square root of
// the shape parameters. The gamma function's loops run only below
// kLargeShape, in a few hundred steps; the beta fraction converges within this
// limit up to degrees of freedom of about 1e10. A loop that converges stops at
// the same step whatever the limit.
constexpr int kMaxIterations = 10000;

long double Fail() {
  probError = true;
  return 0.0L;
}

}  // namespace

bool ProbErrorSet() { return probError; }

void ClearProbError() { probError = false; }

long double LnGamma(long double xx) {
  static constexpr long double coefficients[] = {76.18009173L,  -86.50532033L,   24.01409822L,
                                                 -1.231739516L, 0.120858003e-2L, -0.536382e-5L};
  long double x = xx - 1.0L;
  long double tmp = x + 5.5L;
  tmp = (x + 0.5L) * std::log(tmp) - tmp;
  long double ser = 1.0L;
  for (long double c : coefficients) {
    x += 1.0L;
    ser += c / x;
  }
  return tmp + std::log(2.50662827465L * ser);
}

long double GammaSeries(long double a, long double x, long double& lnGammaA) {
  lnGammaA = LnGamma(a);
  if (x < 0.0L) return Fail();
  if (x == 0.0L) return 0.0L;
  long double ap = a;
  long double del = 1.0L / a;
  long double sum = del;
  for (int n = 1; n <= kMaxIterations; ++n) {
    ap += 1.0L;
    del *= x / ap;
    sum += del;
    if (std::fabs(del) < std::fabs(sum) * kEps) return sum * std::exp(-x + a * std::log(x) - lnGammaA);
  }
  return Fail();
}

long double GammaContFrac(long double a, long double x, long double& lnGammaA) {
  lnGammaA = LnGamma(a);
  long double gold = 0.0L, a0 = 1.0L, a1 = x, b0 = 0.0L, b1 = 1.0L, fac = 1.0L;
  for (int n = 1; n <= kMaxIterations; ++n) {
    const long double ana = n - a;
    a0 = (a1 + a0 * ana) * fac;
    b0 = (b1 + b0 * ana) * fac;
    const long double anf = n * fac;
    a1 = x * a0 + anf * a1;
    b1 = x * b0 + anf * b1;
    if (a1 == 0.0L) continue;
    fac = 1.0L / a1;
    const long double g = b1 * fac;
    if (std::fabs((g - gold) / g) < kEps) {
      const long double e = -x + a * std::log(x) - lnGammaA;
      return e < -10000.0L ? 0.0L : std::exp(e) * g;
    }
    gold = g;
  }
  return Fail();
}

namespace {

// Both tails of the incomplete gamma function; the one a formula gives
// directly keeps its relative accuracy, the other is 1 minus it.
struct TGammaTails {
  long double p = 0.0L;
  long double q = 0.0L;
};

// From this shape parameter on, the uniform asymptotic expansion is used. Its
// first omitted term is about 1e-10 there and falls as 1/a², while the
// series is no better than its ln Γ (about 2e-10) and needs ever more terms.
constexpr long double kLargeShape = 1000.0L;

// P(a, x) and Q(a, x) for large a by the uniform asymptotic expansion in a:
// with λ = x / a and η²/2 = λ - 1 - ln λ (η of the sign of λ - 1),
//   Q = erfc(η √(a/2)) / 2 + R,  P = erfc(-η √(a/2)) / 2 - R,
//   R = e^(-a η²/2) / √(2π a) · (c0(η) + c1(η) / a).
// Near η = 0 the closed forms of c0 and c1 cancel, and their Taylor series
// are used instead.
TGammaTails GammaUniformExpansion(long double a, long double x) {
  const long double t = (x - a) / a;  // λ - 1
  const long double half = t - std::log1p(t);
  const long double eta = std::copysign(std::sqrt(2.0L * half), t);
  long double c0, c1;
  if (std::fabs(eta) < 0.02L) {
    c0 = -1.0L / 3.0L + eta * (1.0L / 12.0L + eta * (-2.0L / 135.0L + eta * (1.0L / 864.0L + eta * (1.0L / 2835.0L))));
    c1 = -1.0L / 540.0L + eta * (-1.0L / 288.0L + eta * (1.0L / 378.0L));
  } else {
    c0 = 1.0L / t - 1.0L / eta;
    c1 = 1.0L / (eta * eta * eta) - 1.0L / (t * t * t) - 1.0L / (t * t) - 1.0L / (12.0L * t);
  }
  constexpr long double kTwoPi = 6.283185307179586476925286766559L;
  const long double r = std::exp(-a * half) / std::sqrt(kTwoPi * a) * (c0 + c1 / a);
  const long double z = eta * std::sqrt(0.5L * a);
  return {0.5L * std::erfc(-z) - r, 0.5L * std::erfc(z) + r};
}

TGammaTails GammaTails(long double a, long double x) {
  if (!(x >= 0.0L) || !(a > 0.0L) || std::isinf(a)) {  // also NaN
    Fail();
    return {};
  }
  if (std::isinf(x)) return {1.0L, 0.0L};
  if (a >= kLargeShape) return GammaUniformExpansion(a, x);
  long double lnGammaA;
  if (x < a + 1.0L) {
    const long double p = GammaSeries(a, x, lnGammaA);
    return {p, 1.0L - p};
  }
  const long double q = GammaContFrac(a, x, lnGammaA);
  return {1.0L - q, q};
}

}  // namespace

long double GammaP(long double a, long double x) {
  const TGammaTails tails = GammaTails(a, x);
  return probError ? 0.0L : tails.p;
}

long double GammaQ(long double a, long double x) {
  const TGammaTails tails = GammaTails(a, x);
  return probError ? 0.0L : tails.q;
}

long double BetaContFrac(long double a, long double b, long double x) {
  long double am = 1.0L, bm = 1.0L, az = 1.0L;
  const long double qab = a + b, qap = a + 1.0L, qam = a - 1.0L;
  long double bz = 1.0L - qab * x / qap;
  for (int m = 1; m <= kMaxIterations; ++m) {
    const long double em = m;
    const long double tem = em + em;
    long double d = em * (b - em) * x / ((qam + tem) * (a + tem));
    const long double ap = az + d * am;
    const long double bp = bz + d * bm;
    d = -(a + em) * (qab + em) * x / ((a + tem) * (qap + tem));
    const long double app = ap + d * az;
    const long double bpp = bp + d * bz;
    const long double aold = az;
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1.0L;
    if (std::fabs(az - aold) < kEps * std::fabs(az)) return az;
  }
  return Fail();
}

long double BetaI(long double a, long double b, long double x) {
  // ln Γ is undefined at shape parameters <= 0; NaN fails every comparison.
  if (!(a > 0.0L) || !(b > 0.0L) || !(x >= 0.0L && x <= 1.0L)) return Fail();
  long double bt = 0.0L;
  if (x != 0.0L && x != 1.0L)
    bt = std::exp(LnGamma(a + b) - LnGamma(a) - LnGamma(b) + a * std::log(x) + b * std::log(1.0L - x));
  if (x < (a + 1.0L) / (a + b + 2.0L)) return bt * BetaContFrac(a, b, x) / a;
  return 1.0L - bt * BetaContFrac(b, a, 1.0L - x) / b;
}

double ChiSqProb(double chi2, double df) {
  ClearProbError();
  // A statistic that rounding pushed just below 0 is still "no deviation".
  if (chi2 <= 0.0 && df > 0.0) return 1.0;
  // No degrees of freedom leave nothing to test: that fails with the other
  // arguments out of range, never giving a significant 0.
  const long double q = GammaQ(0.5L * df, 0.5L * chi2);
  return probError ? kProbFailed : static_cast<double>(q);
}

double FProb(double f, double df1, double df2) {
  ClearProbError();
  const long double n1 = df1, n2 = df2;
  const long double x = n2 / (n2 + n1 * f);
  const long double p = BetaI(0.5L * n2, 0.5L * n1, x);
  return probError ? kProbFailed : static_cast<double>(p);
}
