// Principal coordinates: EIGEN with N=3 on the double-centred matrix of
// random dissimilarities among n objects, as one whole qmbrun run (reading
// the matrix file, the analysis, writing the vectors and the values), and
// scipy.linalg.eigh with subset_by_index (the 3 largest) on the same matrix,
// timed in the same run by eigen_scipy.py. The targets at 3,000 objects:
// EIGEN no slower than SciPy ("eigen_over_scipy" at most 1) and at most
// 300 MB at its peak ("eigen_peak_MB"). Where no Python with SciPy is found
// the row says so and gives EIGEN's figures alone.
//
// The sizes are 1,000 and 3,000 objects, or those of BENCH_EIGEN_SIZES
// (such as "1000,2000,5000,10000"). EIGEN uses every core unless
// MORVA_THREADS limits it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/PeerScript.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kAxes = 3;

// Random dissimilarities in (0, 1) from the platform's generator, as a
// dissimilarity matrix file of n objects.
void WriteDissimilarities(const fs::path& file, std::int32_t n) {
  std::ofstream out(file, std::ios::binary);
  out << "\" random dissimilarities\r\n2 " << n << " " << n << " 0\r\n";
  std::uint32_t seed = 12345;
  char value[32];
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j < i; ++j) {
      seed = seed * 134775813u + 1u;
      std::snprintf(value, sizeof value, "%.6f ", (seed + 0.5) / 4294967296.0);
      out << value;
    }
    out << "0\r\n";
  }
}

struct Run {
  bool ok = false;
  double seconds = 0;
  double peakMegabytes = 0;
};

// qmbrun on a batch file in folder, its settings there too, its listing
// dropped: how long it took and the most memory it held.
Run RunQmbrun(const fs::path& folder, const std::string& batch) {
  const fs::path file = folder / "run.qmb";
  std::ofstream(file) << batch << "\r\n";
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable)
    if (std::string(*variable).rfind("XDG_CONFIG_HOME=", 0) != 0) environment.push_back(*variable);
  environment.push_back("XDG_CONFIG_HOME=" + folder.string());
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string program = MORVA_QMBRUN, overwrite = "--overwrite", batchFile = file.string();
  char* argv[] = {program.data(), overwrite.data(), batchFile.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv, envp.data()) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) == child) {
      run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

void BM_EigenVsScipy(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const fs::path folder = fs::temp_directory_path() / ("bench_eigen_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  WriteDissimilarities(folder / "dissimilarities.qmx", n);
  if (!RunQmbrun(folder, "*DCENTER O=dissimilarities.qmx R=centred.qmx").ok) {
    state.SkipWithError("qmbrun could not centre the matrix");
    fs::remove_all(folder);
    return;
  }
  const std::string eigen = "*EIGEN O=centred.qmx N=" + std::to_string(kAxes) + " R=vectors.qmx VAL=values.qmx";
  for (auto _ : state) {
    const Run run = RunQmbrun(folder, eigen);
    if (!run.ok) {
      state.SkipWithError("EIGEN failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    state.counters["eigen_s"] = run.seconds;
    state.counters["eigen_peak_MB"] = run.peakMegabytes;
  }

  const std::string python = PythonWithScipy();
  std::istringstream peer(python.empty()
                              ? std::string()
                              : CommandOutput(python + " " + MORVA_BENCH_DIR "/eigen_scipy.py " +
                                              (folder / "centred.qmx").string() + " " + std::to_string(kAxes)));
  double scipySeconds = 0;
  if (peer >> scipySeconds && scipySeconds > 0) {
    state.counters["scipy_s"] = scipySeconds;
    state.counters["eigen_over_scipy"] = state.counters["eigen_s"] / scipySeconds;
  } else {
    state.SetLabel("no Python with SciPy found: scipy.linalg.eigh not timed");
  }
  fs::remove_all(folder);
}

std::vector<std::int64_t> Sizes() {
  std::vector<std::int64_t> sizes;
  if (const char* list = std::getenv("BENCH_EIGEN_SIZES")) {
    std::istringstream in(list);
    for (std::string size; std::getline(in, size, ',');) sizes.push_back(std::stoll(size));
  }
  if (sizes.empty()) sizes = {1000, 3000};
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  auto* bench = benchmark::RegisterBenchmark("BM_EigenVsScipy", BM_EigenVsScipy);
  bench->ArgName("objects")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
  for (const std::int64_t n : Sizes()) bench->Arg(n);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
