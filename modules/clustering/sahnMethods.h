#pragma once
// The eight methods of SAHN clustering: what each one is, and the value
// between a cluster and the cluster made by a join, by method.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

enum class TSahnMethod { Complete, Flexi, Single, Upgma, Upgmc, Wpgma, Wpgmc, Wpgms };

// What the method keyword selects.
struct TSahnMethodInfo {
  TSahnMethod method;
  std::string_view name;  // the keyword of the choice
  bool centroid;          // levels may reverse; a join is never recorded below a level inside it
  // The value between two clusters depends only on their members, not on the
  // order in which they were joined: tied pairs that share no cluster then
  // lead to the same trees whichever is joined first.
  bool membersOnly;
  // A cluster's value to the cluster made by a join is never below the
  // smaller of its values to the pair joined (the smallest, the largest or
  // a weighted mean of the two, rounded): a join brings no cluster nearer
  // to its nearest neighbour.
  bool neverNearer;
};

// Whether the value to the cluster made by a join always lies between the
// values to the pair joined (their smaller, their larger or a weighted mean
// of the two, rounded): it can then never grow out of the range of the
// values clustered. The centroid methods, FLEXI and WPGMS can.
constexpr bool SahnStaysBetween(TSahnMethod method) {
  return method == TSahnMethod::Complete || method == TSahnMethod::Single || method == TSahnMethod::Upgma ||
         method == TSahnMethod::Wpgma;
}

// The methods in the order of the choice's items.
inline constexpr std::array<TSahnMethodInfo, 8> kSahnMethods = {{
    {TSahnMethod::Complete, "COMPLETE", false, true, true},
    {TSahnMethod::Flexi, "FLEXI", false, false, false},
    {TSahnMethod::Single, "SINGLE", false, true, true},
    {TSahnMethod::Upgma, "UPGMA", false, true, true},
    {TSahnMethod::Upgmc, "UPGMC", true, false, false},
    {TSahnMethod::Wpgma, "WPGMA", false, false, true},
    {TSahnMethod::Wpgmc, "WPGMC", true, false, false},
    {TSahnMethod::Wpgms, "WPGMS", true, false, false},
}};

// The method of a keyword ("UPGMA", ...), exactly as written; nothing for any other.
std::optional<TSahnMethodInfo> SahnMethodOf(std::string_view keyword);
const TSahnMethodInfo& SahnMethodInfo(TSahnMethod method);

struct TSahnOptions {
  TSahnMethod method = TSahnMethod::Upgma;
  double beta = 0;  // FLEXI only
  double tol = 0;   // tie tolerance
};

// The value between a cluster k and the cluster made by joining i and j at
// level v, from x = value(k, i) and y = value(k, j). The per-join constants
// are computed once, when the join is made.
class TSahnUpdate {
 public:
  TSahnUpdate(const TSahnOptions& options, double v, std::int32_t ni, std::int32_t nj);
  TSahnMethod method() const { return method_; }

  double operator()(double x, double y) const {
    switch (method_) {
      case TSahnMethod::Complete: return Of<TSahnMethod::Complete>(x, y);
      case TSahnMethod::Flexi: return Of<TSahnMethod::Flexi>(x, y);
      case TSahnMethod::Single: return Of<TSahnMethod::Single>(x, y);
      case TSahnMethod::Upgma: return Of<TSahnMethod::Upgma>(x, y);
      case TSahnMethod::Upgmc: return Of<TSahnMethod::Upgmc>(x, y);
      case TSahnMethod::Wpgma: return Of<TSahnMethod::Wpgma>(x, y);
      case TSahnMethod::Wpgmc: return Of<TSahnMethod::Wpgmc>(x, y);
      case TSahnMethod::Wpgms: return Of<TSahnMethod::Wpgms>(x, y);
    }
    return 0.0;
  }

  // The same for a method known where the code is compiled (method() must be
  // M), for loops over many clusters.
  template <TSahnMethod M>
  double Of(double x, double y) const {
    const long double lx = x;
    const long double ly = y;
    if constexpr (M == TSahnMethod::Wpgma) return static_cast<double>((lx + ly) * 0.5L);
    if constexpr (M == TSahnMethod::Upgma) return static_cast<double>((ni_ * lx + nj_ * ly) / (ni_ + nj_));
    if constexpr (M == TSahnMethod::Single) return std::min(x, y);
    if constexpr (M == TSahnMethod::Complete) return std::max(x, y);
    if constexpr (M == TSahnMethod::Wpgmc) {
      const long double t = ((lx * lx + ly * ly) - static_cast<long double>(v_) * v_ * 0.5L) * 0.5L;
      return t > 0 ? static_cast<double>(std::sqrt(t)) : 0.0;
    }
    if constexpr (M == TSahnMethod::Upgmc) {
      const long double t = ((ni_ * lx * lx + nj_ * ly * ly) - q_) / (ni_ + nj_);
      return t > 0 ? static_cast<double>(std::sqrt(t)) : 0.0;
    }
    if constexpr (M == TSahnMethod::Wpgms) return static_cast<double>((lx + ly) * c_);
    if constexpr (M == TSahnMethod::Flexi)
      return static_cast<double>(beta_ * static_cast<long double>(v_) + alpha_ * (lx + ly));
  }

 private:
  TSahnMethod method_;
  double beta_;
  double alpha_;
  double v_;
  double ni_;
  double nj_;
  double q_ = 0;  // UPGMC: ni nj / (ni + nj) v²
  double c_ = 0;  // WPGMS: 1 / sqrt(2 - 2v), or 0
};
