#pragma once
// Runs a command of a benchmark's peer and returns what it printed: the
// benchmarks that time a peer on the matrix they wrote read their numbers
// from it. Empty where the command cannot run; its error output is dropped.

#include <cstdio>
#include <string>

inline std::string CommandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[128];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  return output;
}

// The first Python of python3 on PATH and the system's own that imports
// SciPy (the one on PATH may be another), or empty.
inline std::string PythonWithScipy() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    if (CommandOutput(std::string(python) + " -c 'import scipy; print(1)'") == "1\n") return python;
  }
  return {};
}
