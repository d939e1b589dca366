// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of a benchmark program: Google Benchmark's own flags;
// --help answers and ends the program; anything else is refused.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>

// Reads the flags; true when one is refused (said, with "try --help"):
// the program then ends with status 2.
inline bool benchmark_flags_refused(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  if (!benchmark::ReportUnrecognizedArguments(*argc, argv)) return false;
  std::fprintf(stderr, "try --help\n");
  return true;
}

// The main of a benchmark program without a reporter of its own.
#define RESPIRO_BENCHMARK_MAIN()                        \
  int main(int argc, char** argv) {                     \
    if (benchmark_flags_refused(&argc, argv)) return 2; \
    benchmark::RunSpecifiedBenchmarks();                \
    benchmark::Shutdown();                              \
    return 0;                                           \
  }
