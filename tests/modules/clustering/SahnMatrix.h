#pragma once
// Symmetric matrices of working values for SAHN's tests and benchmarks.

#include <cstdint>
#include <memory>
#include <vector>

#include "matrix/Matrixob.h"

namespace sahntest {

// A symmetric matrix on the heap (matrices do not move), usable where a
// Sym_mx is.
class SymMatrix {
 public:
  SymMatrix(std::int32_t type, std::int32_t n) : m_(std::make_unique<Sym_mx>(type, n)) {}
  operator Sym_mx&() const { return *m_; }
  Sym_mx* operator->() const { return m_.get(); }

 private:
  std::unique_ptr<Sym_mx> m_;
};

// A matrix of working values from its lower triangle, row by row: (2,1),
// (3,1), (3,2), (4,1), ...
inline SymMatrix MatrixOf(std::int32_t n, const std::vector<double>& lower) {
  SymMatrix d(2, n);
  d->Fill(0);
  std::size_t k = 0;
  for (std::int32_t i = 2; i <= n; ++i) {
    for (std::int32_t j = 1; j < i; ++j) d->putxij(i, j, lower.at(k++));
  }
  return d;
}

// A copy of a matrix (the clustering overwrites its input).
inline SymMatrix Copy(const Sym_mx& d) {
  SymMatrix copy(d.matrixType(), d.n());
  d.CopyTo(copy);
  return copy;
}

}  // namespace sahntest
