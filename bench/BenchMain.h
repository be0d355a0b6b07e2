#pragma once
// What the main functions of the benchmarks that run at several sizes share:
// the sizes from the command line, and the run of what they registered.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// The sizes a benchmark runs at: "--sizes=N,N,..." on its command line
// (taken out of the arguments), else its defaults.
inline std::vector<std::int64_t> SizesFrom(int& argc, char** argv, const std::vector<std::int64_t>& defaults) {
  std::vector<std::int64_t> sizes;
  const std::string flag = "--sizes=";
  int kept = 0;
  for (int a = 0; a < argc; ++a) {
    const std::string argument = argv[a];
    if (argument.rfind(flag, 0) != 0) {
      argv[kept++] = argv[a];
      continue;
    }
    std::istringstream list(argument.substr(flag.size()));
    for (std::string size; std::getline(list, size, ',');) sizes.push_back(std::stoll(size));
  }
  argc = kept;
  return sizes.empty() ? defaults : sizes;
}

// Runs the benchmarks registered, with the rest of the command line; the
// exit status of main.
inline int RunRegisteredBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
