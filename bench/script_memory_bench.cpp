// SPDX-License-Identifier: GPL-3.0-or-later
// The memory a key script costs: the program's own start-up reads a key
// file of 1 MB and of 10 MB (--headless --keys-file) in a child process, whose
// peak resident size is reported, beside that of an empty script.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench_flags.h"
#include "platform/session.h"

namespace {

// Writes a key file of bytes keys: letters, Enter and the brace tokens mixed.
std::string make_key_file(long bytes) {
  std::string path = "/tmp/respiro-keys-" + std::to_string(getpid()) + "-" + std::to_string(bytes);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const std::string unit = "abcdefghij{Enter}{Down}{poll:3}klmnopq";
  for (long written = 0; f && written < bytes; written += static_cast<long>(unit.size()))
    std::fwrite(unit.data(), 1, unit.size(), f);
  if (f) std::fclose(f);
  return path;
}

// The peak resident size in bytes of a child that parses the flags with the key file.
long peak_of_start_up(const std::string& key_file) {
  pid_t pid = fork();
  if (pid == 0) {
    std::string a0 = "respiro", a1 = "--headless", a2 = "--keys-file", a3 = key_file;
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    _exit(session_parse(4, argv) == -1 ? 0 : 1);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss * 1024L;
}

void BM_KeyScriptPeakMemory(benchmark::State& state) {
  long bytes = state.range(0);
  std::string empty = make_key_file(0), script = make_key_file(bytes);
  long base = 0, peak = 0;
  for (auto _ : state) {
    base = peak_of_start_up(empty);
    peak = peak_of_start_up(script);
  }
  std::remove(empty.c_str());
  std::remove(script.c_str());
  if (base < 0 || peak < 0) state.SkipWithError("the start-up failed");
  state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["empty_MB"] = static_cast<double>(base) / (1024.0 * 1024.0);
  state.counters["bytes_per_key_byte"] = bytes > 0 ? static_cast<double>(peak - base) / bytes : 0;
}
BENCHMARK(BM_KeyScriptPeakMemory)->Arg(1 << 20)->Arg(10 << 20)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

RESPIRO_BENCHMARK_MAIN()
