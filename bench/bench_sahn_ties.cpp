// UPGMA clustering by SAHN on matrices full of ties, against the plain
// step-by-step clustering (tests/modules/clustering/SahnPlainOrder.h) on the
// same matrices, both on one thread:
// - "all_equal": every pair of objects at distance 1;
// - "three_binary_characters": objects of three random binary characters,
//   compared by the simple matching coefficient (a similarity: the share of
//   the characters on which two objects agree), as presence-absence data
//   give them; every value is one of 0, 1/3, 2/3 and 1.
// Each run clusters the matrix both ways, the two taking turns at going
// first, and checks that they made the same tree, levels and tie flag. The
// counters "sahn_over_plain" (fastest run of each) and
// "sahn_over_plain_median" (median runs) are the ratios; the target is at
// most 1. Other sizes: bench_sahn_ties --sizes=1000,4000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <bit>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "bench/BenchMain.h"
#include "modules/clustering/sahnClustering.h"
#include "tests/modules/clustering/SahnMatrix.h"
#include "tests/modules/clustering/SahnPlainOrder.h"

namespace {

using sahntest::SymMatrix;

SymMatrix AllEqual(std::int32_t n) {
  SymMatrix d(2, n);
  d->Fill(1);
  return d;
}

// Working values (similarities times -1) of objects of three binary
// characters drawn by the platform's generator.
SymMatrix ThreeBinaryCharacters(std::int32_t n) {
  constexpr int kCharacters = 3;
  std::vector<std::uint32_t> objects(static_cast<std::size_t>(n) + 1);
  std::uint32_t seed = 2024;
  for (std::size_t k = 1; k < objects.size(); ++k) {
    seed = seed * 134775813u + 1u;
    objects[k] = seed >> 29;  // three bits
  }
  SymMatrix d(3, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= i; ++j) {
      const std::uint32_t differ = objects[static_cast<std::size_t>(i)] ^ objects[static_cast<std::size_t>(j)];
      const int agree = kCharacters - std::popcount(differ);
      d->putxij(i, j, -(agree / static_cast<double>(kCharacters)));
    }
  }
  return d;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const std::size_t mid = times.size() / 2;
  return times.size() % 2 == 1 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
}

double SecondsOf(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SahnTiesAgainstPlain(benchmark::State& state, SymMatrix (*make)(std::int32_t)) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const SymMatrix source = make(n);
  const TSahnOptions options{TSahnMethod::Upgma, 0.0, 0.0};
  TSahnSharing oneThread{.threads = 1};
  if (std::getenv("MIRROR")) oneThread.mirrorUpTo = std::atoi(std::getenv("MIRROR"));
  std::vector<double> sahnTimes;
  std::vector<double> plainTimes;
  bool sahnFirst = true;
  for (auto _ : state) {
    TSahnDendrogram sahn;
    bool sahnTie = false;
    sahntest::PlainOrderResult plain;
    const auto runSahn = [&] {
      SymMatrix work = sahntest::Copy(source);
      sahnTimes.push_back(SecondsOf([&] { sahn = SahnClusterWithTieCheck(work, options, sahnTie, oneThread); }));
    };
    const auto runPlain = [&] {
      plainTimes.push_back(SecondsOf([&] { plain = sahntest::SahnPlainOrder(source, options); }));
    };
    if (sahnFirst) {
      runSahn();
      runPlain();
    } else {
      runPlain();
      runSahn();
    }
    sahnFirst = !sahnFirst;
    state.SetIterationTime(sahnTimes.back());
    if (sahn.order != plain.tree.order || sahn.levels != plain.tree.levels || sahnTie != plain.tie) {
      state.SkipWithError("SAHN and the plain clustering made different trees");
      return;
    }
  }
  const double sahnFastest = *std::min_element(sahnTimes.begin(), sahnTimes.end());
  const double plainFastest = *std::min_element(plainTimes.begin(), plainTimes.end());
  state.counters["sahn_ms"] = sahnFastest * 1000;
  state.counters["plain_ms"] = plainFastest * 1000;
  state.counters["sahn_over_plain"] = sahnFastest / plainFastest;
  state.counters["sahn_over_plain_median"] = Median(sahnTimes) / Median(plainTimes);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::int64_t> sizes = SizesFrom(argc, argv, {2000});
  for (std::int64_t n : sizes) {
    benchmark::RegisterBenchmark("BM_SahnTiesAgainstPlain/all_equal", BM_SahnTiesAgainstPlain, AllEqual)
        ->Arg(n)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SahnTiesAgainstPlain/three_binary_characters", BM_SahnTiesAgainstPlain,
                                 ThreeBinaryCharacters)
        ->Arg(n)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return RunRegisteredBenchmarks(argc, argv);
}
