// UPGMA clustering by SAHN on random dissimilarity matrices of 1,000, 2,000
// and 4,000 objects (other sizes by hand: bench_sahn --sizes=1000,10000).
// Time should grow no faster than n^2.3 from one size to the next (the
// "exponent_..." counters of BM_SahnUpgmaGrowth, taken from the fastest run
// of each size, the one least disturbed by the rest of the machine), and the
// memory the clustering allocates beyond the packed triangle it works in
// should stay a fixed number of bytes per object (the
// "extra_bytes_per_object" counter), but for the transposed copy of the
// triangle it keeps up to 1,500 objects: 4(n - 1) bytes per object more.
//
// BM_SahnUpgmaPeers times average linkage by fastcluster::hclust and by
// stats::hclust on the same matrices in the same run (sahn_hclust.R, through
// Rscript) and sets the fastest SAHN run of each size beside them: the
// targets are "sahn_over_fastcluster" and "sahn_over_hclust" at most 1. The
// peers come with R: Debian's r-base-core holds stats, its r-cran-fastcluster
// fastcluster. A peer that is missing is said in the row's label, and its
// ratio left out; without R the row says so.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RScript.h"
#include "bench/BenchMain.h"
#include "modules/clustering/sahnClustering.h"

namespace {

// Bytes allocated now and the most at any moment since the last reset.
std::atomic<std::int64_t> allocated{0};
std::atomic<std::int64_t> peak{0};

void Count(std::int64_t bytes) {
  const std::int64_t now = allocated += bytes;
  std::int64_t high = peak.load();
  while (now > high && !peak.compare_exchange_weak(high, now)) {
  }
}

}  // namespace

// Every allocation carries its size in front, so that the count can follow it.
void* operator new(std::size_t size) {
  auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
  if (block == nullptr) throw std::bad_alloc();
  *block = size;
  Count(static_cast<std::int64_t>(size));
  return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
  Count(-static_cast<std::int64_t>(*block));
  std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// Values in (0, 1) from the platform's generator.
void FillRandom(Sym_mx& d) {
  std::uint32_t seed = 12345;
  for (std::int32_t i = 1; i <= d.n(); ++i) {
    for (std::int32_t j = 1; j < i; ++j) {
      seed = seed * 134775813u + 1u;
      d.putxij(i, j, (seed + 0.5) / 4294967296.0);
    }
    d.putxij(i, i, 0);
  }
}

// The fastest clustering by size: its seconds and the sum of its levels.
struct TFastest {
  double seconds = std::numeric_limits<double>::infinity();
  double levels = 0;
};
std::map<std::int64_t, TFastest>& FastestBySize() {
  static std::map<std::int64_t, TFastest> fastest;
  return fastest;
}

void BM_SahnUpgma(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  Sym_mx source(2, n);
  FillRandom(source);
  Sym_mx work(2, n);
  const TSahnOptions options{TSahnMethod::Upgma, 0.0, 0.0};
  double extraBytes = 0;
  TFastest fastest;
  for (auto _ : state) {
    source.CopyTo(work);
    const std::int64_t before = allocated.load();
    peak = before;
    const auto start = std::chrono::steady_clock::now();
    bool tie = false;
    const TSahnDendrogram tree = SahnClusterWithTieCheck(work, options, tie);
    benchmark::DoNotOptimize(tree.order.data());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (seconds < fastest.seconds) fastest = {seconds, std::accumulate(tree.levels.begin(), tree.levels.end(), 0.0)};
    extraBytes = static_cast<double>(peak.load() - before);
  }
  FastestBySize()[n] = fastest;
  state.counters["triangle_bytes"] = static_cast<double>(source.count()) * sizeof(double);
  state.counters["extra_bytes_per_object"] = extraBytes / n;
}

// Runs after the sizes: the exponent k of time ~ n^k between neighbouring
// sizes (at most 2.3 is the target).
void BM_SahnUpgmaGrowth(benchmark::State& state) {
  for (auto _ : state) {
  }
  const auto& fastest = FastestBySize();
  for (auto it = fastest.begin(); it != fastest.end() && std::next(it) != fastest.end(); ++it) {
    const auto next = std::next(it);
    state.counters["exponent_" + std::to_string(it->first) + "_to_" + std::to_string(next->first)] =
        std::log(next->second.seconds / it->second.seconds) /
        std::log(static_cast<double>(next->first) / static_cast<double>(it->first));
  }
}

// The matrix of n objects as a dist object holds it (by columns of the lower
// triangle), written for sahn_hclust.R.
void WriteDistValues(const std::filesystem::path& file, std::int32_t n) {
  Sym_mx d(2, n);
  FillRandom(d);
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2);
  for (std::int32_t j = 1; j < n; ++j) {
    for (std::int32_t i = j + 1; i <= n; ++i) values.push_back(d.getxij(i, j));
  }
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(values.data()),
             static_cast<std::streamsize>(values.size() * sizeof(double)));
}

// A peer's line of sahn_hclust.R: "NAME SECONDS SUM-OF-HEIGHTS", or "NAME missing".
struct TPeerTime {
  bool timed = false;
  double seconds = 0;
  double heights = 0;
};
TPeerTime PeerTime(const std::string& output, const std::string& name) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    TPeerTime time;
    if (words >> word && word == name && words >> time.seconds >> time.heights) {
      time.timed = true;
      return time;
    }
  }
  return {};
}

// Each peer's time and SAHN's ratio to it, with the relative difference of
// the sums of their levels, which shows that both clustered the same values.
void ReportPeer(benchmark::State& state, const std::string& name, const TPeerTime& peer, const TFastest& sahn,
                std::string& missing) {
  if (!peer.timed) {
    missing += (missing.empty() ? "" : ", ") + name + " missing";
    return;
  }
  state.counters[name + "_ms"] = peer.seconds * 1000;
  state.counters["sahn_over_" + name] = sahn.seconds / peer.seconds;
  state.counters[name + "_levels_differ"] = std::fabs(sahn.levels - peer.heights) / std::fabs(peer.heights);
}

void BM_SahnUpgmaPeers(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const auto found = FastestBySize().find(n);
  if (found == FastestBySize().end()) {
    state.SkipWithError("SAHN was not timed at this size");
    return;
  }
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_sahn_dist.bin";
  WriteDistValues(file, n);
  const int repeats = n <= 1000 ? 20 : n <= 2000 ? 10 : 3;
  const std::string output =
      RunRScript("sahn_hclust.R", file.string() + " " + std::to_string(n) + " " + std::to_string(repeats));
  std::filesystem::remove(file);
  const TFastest& sahn = found->second;
  const TPeerTime fastcluster = PeerTime(output, "fastcluster");
  const TPeerTime hclust = PeerTime(output, "hclust");
  if (!hclust.timed) {
    state.SkipWithError("R (Rscript) not found: no peer timed");
    return;
  }
  for (auto _ : state) state.SetIterationTime(sahn.seconds);
  state.counters["sahn_ms"] = sahn.seconds * 1000;
  std::string missing;
  ReportPeer(state, "fastcluster", fastcluster, sahn, missing);
  ReportPeer(state, "hclust", hclust, sahn, missing);
  state.SetLabel(missing);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::int64_t> sizes = SizesFrom(argc, argv, {1000, 2000, 4000});
  for (std::int64_t n : sizes) {
    benchmark::RegisterBenchmark("BM_SahnUpgma", BM_SahnUpgma)
        ->Arg(n)
        ->UseManualTime()
        ->MinTime(3)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_SahnUpgmaGrowth", BM_SahnUpgmaGrowth)->Iterations(1);
  for (std::int64_t n : sizes) {
    benchmark::RegisterBenchmark("BM_SahnUpgmaPeers", BM_SahnUpgmaPeers)
        ->Arg(n)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return RunRegisteredBenchmarks(argc, argv);
}
