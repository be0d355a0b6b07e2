// Storage of the working matrices of the eigen-analysis and the SVD.

#include "matrix/MatrixuWork.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The system's huge page: blocks of at least one are aligned to it.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

matrixu::WorkStorage::WorkStorage(std::size_t count) {
  const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(double);
  if (bytes < kHugePage) {
    data_.reset(static_cast<double*>(std::calloc(bytes / sizeof(double), sizeof(double))));
    if (!data_) throw std::bad_alloc();
    return;
  }
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  data_.reset(static_cast<double*>(std::aligned_alloc(kHugePage, rounded)));
  if (!data_) throw std::bad_alloc();
  ::madvise(data_.get(), rounded, MADV_HUGEPAGE);  // only a hint: small pages serve as well
  std::memset(data_.get(), 0, bytes);
}

void matrixu::WorkStorage::Free::operator()(double* p) const { std::free(p); }
