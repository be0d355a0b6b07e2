#pragma once
// Runs an R script of the benchmark folder (MORVA_BENCH_DIR) with Rscript and
// returns what it printed: the benchmarks that time an R function on the
// matrix they wrote read their numbers from it. Empty where R is missing; the
// script's error output is dropped.

#include <string>

#include "bench/PeerScript.h"

inline std::string RunRScript(const std::string& script, const std::string& arguments) {
  return CommandOutput("Rscript " + std::string(MORVA_BENCH_DIR) + "/" + script + " " + arguments);
}
