#pragma once
// Upper-tail probabilities of the chi-square and F distributions, built on
// ln Γ, the regularised incomplete gamma function and the regularised
// incomplete beta function. Everything is evaluated in extended precision.
//
// Failures (an argument out of range, NaN, a series that does not converge)
// raise no exception: they set a process-wide error flag. ChiSqProb and FProb
// clear the flag when they start and turn a failure into kProbFailed, a value
// that cannot pass for a probability computed from the data (a listing shows
// it as 99.0000, never as a significant 0).

// What ChiSqProb and FProb give for a probability they could not compute.
inline constexpr double kProbFailed = 99.0;

// Probability that a chi-square variable with df degrees of freedom exceeds
// chi2. A chi2 at or below 0 gives 1.0 when df > 0. df <= 0 (a test with
// nothing to test) or NaN is a failure (kProbFailed). Large df are computed as
// accurately as small ones.
double ChiSqProb(double chi2, double df);

// Probability that an F variable with df1 and df2 degrees of freedom exceeds f.
// A negative f or a degree of freedom <= 0 is a failure (kProbFailed), and so
// are degrees of freedom beyond about 1e10, where the continued fraction no
// longer converges.
double FProb(double f, double df1, double df2);

// ln Γ(x) for x > 0, by a six-term series.
long double LnGamma(long double x);

// Regularised lower incomplete gamma function P(a, x), and the upper one
// Q(a, x) = 1 - P(a, x) computed directly, so that a small Q keeps its digits.
// a <= 0, an infinite a or x < 0 fails. Below a = 1000 they come from the
// series or the continued fraction below; from there on (where the series
// needs thousands of terms, and ln Γ(a) ~ a ln a cancels against a ln x) from
// the uniform asymptotic expansion in a.
long double GammaP(long double a, long double x);
long double GammaQ(long double a, long double x);

// P(a, x) by its series; sets lnGammaA to ln Γ(a).
long double GammaSeries(long double a, long double x, long double& lnGammaA);

// Q(a, x) = 1 - P(a, x) by its continued fraction; sets lnGammaA to ln Γ(a).
long double GammaContFrac(long double a, long double x, long double& lnGammaA);

// Regularised incomplete beta function I_x(a, b); a, b <= 0 or x outside
// [0, 1] fails and gives 0.
long double BetaI(long double a, long double b, long double x);

// The continued fraction of the incomplete beta function.
long double BetaContFrac(long double a, long double b, long double x);

// The error flag: set by a failure, cleared by ClearProbError and at the start
// of ChiSqProb and FProb.
bool ProbErrorSet();
void ClearProbError();
