/*
 * Looks up a SAHN method's entry in kSahnMethods by exact keyword or by enum value, and computes
 * the per-join constants that TSahnUpdate uses for UPGMC and WPGMS.
 */
#include "modules/clustering/sahnMethods.h"

#include <algorithm>
#include <cmath>

#include "matrix/Constu.h"

std::optional<TSahnMethodInfo> SahnMethodOf(std::string_view keyword) {
  for (const TSahnMethodInfo& info : kSahnMethods) {
    if (info.name == keyword) return info;
  }
  return std::nullopt;
}

const TSahnMethodInfo& SahnMethodInfo(TSahnMethod method) {
  for (const TSahnMethodInfo& info : kSahnMethods) {
    if (info.method == method) return info;
  }
  throw E_Morvapc_Internal("Unknown SAHN method");
}

TSahnUpdate::TSahnUpdate(const TSahnOptions& options, double v, std::int32_t ni, std::int32_t nj)
    : method_(options.method), beta_(options.beta), alpha_((1.0 - options.beta) * 0.5), v_(v), ni_(ni), nj_(nj) {
  if (method_ == TSahnMethod::Upgmc) {
    // q_ = ni·nj/(ni + nj)·v², computed in long double: for ni = 1, nj = 3 and v = 2 it is 3/4·4 =
    // 3.
    q_ = static_cast<double>((static_cast<long double>(ni_) * nj_) / (ni_ + nj_) * v_ * v_);
  } else if (method_ == TSahnMethod::Wpgms) {
    const long double t = 2.0L - 2.0L * v_;
    // For v = 0.5, t = 1 and c_ = 1; for any v ≥ 1, t ≤ 0 and c_ = 0, so WPGMS then gives 0 for
    // every pair.
    c_ = t > 0 ? static_cast<double>(1.0L / std::sqrt(t)) : 0.0;
  }
}
