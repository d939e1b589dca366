// SPDX-License-Identifier: GPL-3.0-or-later
// The import of a whole channel (respiro --import FILE.edf --out NAME.sim:
// from opening the file to the 100-Hz sample file written, start-up left out)
// beside EDFlib's own reading of the same channel into doubles, on EDF+ files
// of 2 and 24 hours of a 125-Hz breathing channel made when the program
// starts. After the table, the time ratios and each one's peak memory above
// its own start (each measured alone in a child process).
#include <benchmark/benchmark.h>
#include <edflib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_flags.h"
#include "exchange/convert.h"
#include "platform/biosignal.h"
#include "ui/messages.h"

namespace {

constexpr int RATE = 125;
struct Length {
  const char* name;
  long seconds;
};
const Length Lengths[] = {{"2h", 2 * 3600}, {"24h", 24 * 3600}};
std::string Folder;

std::string file_of(const Length& l) { return Folder + "/resp_" + l.name + ".edf"; }

// A breathing channel in mV: 15 breaths a minute, a slow drift and noise.
void make_file(const Length& l) {
  long n = l.seconds * RATE;
  std::vector<double> x(static_cast<size_t>(n));
  unsigned seed = 28;
  for (long i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    double t = static_cast<double>(i) / RATE;
    x[i] = 0.8 * std::sin(2 * M_PI * 0.25 * t) + 0.2 * std::sin(2 * M_PI * t / 600) +
           0.02 * (static_cast<double>(seed >> 16 & 0x7fff) / 32767 - 0.5);
  }
  BiosignalFailure reason;
  if (!edf_write_signal(file_of(l), "Resp thorax", "mV", x.data(), n, RATE, -2, 2, {}, EdfStart{}, &reason)) {
    std::fprintf(stderr, "cannot make %s: %s\n", file_of(l).c_str(), biosignal_failure_text(reason).c_str());
    std::exit(1);
  }
}

// EDFlib's own reading of the channel whole, in physical units.
bool edflib_read(const std::string& path) {
  edf_hdr_struct hdr;
  if (edfopen_file_readonly(path.c_str(), &hdr, EDFLIB_DO_NOT_READ_ANNOTATIONS) != 0) return false;
  long long n = hdr.signalparam[0].smp_in_file;
  std::vector<double> x(static_cast<size_t>(n));
  bool ok = edfread_physical_samples(hdr.handle, 0, static_cast<int>(n), x.data()) == n;
  edfclose_file(hdr.handle);
  benchmark::DoNotOptimize(x.data());
  return ok;
}

// The import of the whole channel into a sample file, as the command line does it.
bool respiro_import(const std::string& path) {
  std::string out = Folder + "/out.sim";
  std::string in = path;
  char* argv[] = {const_cast<char*>("respiro"),
                  const_cast<char*>("--import"),
                  in.data(),
                  const_cast<char*>("--out"),
                  out.data(),
                  nullptr};
  return import_command(5, argv) == 0;
}

// The 8192-sample window from the middle of the channel (NAME.dat), as the
// command line makes it: only the samples the window reaches are read.
bool respiro_window(const std::string& path) {
  std::string out = Folder + "/out.dat";
  std::string in = path;
  char* argv[] = {
      const_cast<char*>("respiro"), const_cast<char*>("--import"), in.data(),  const_cast<char*>("--start"),
      const_cast<char*>("3600"),    const_cast<char*>("--out"),    out.data(), nullptr};
  return import_command(7, argv) == 0;
}

void BM_Window(benchmark::State& state, Length l) {
  for (auto _ : state)
    if (!respiro_window(file_of(l))) state.SkipWithError("the window import failed");
}

void BM_EdflibRead(benchmark::State& state, Length l) {
  for (auto _ : state)
    if (!edflib_read(file_of(l))) state.SkipWithError("EDFlib could not read the file");
}

void BM_Import(benchmark::State& state, Length l) {
  for (auto _ : state)
    if (!respiro_import(file_of(l))) state.SkipWithError("the import failed");
}

// Reads a "VmXXX:" figure of /proc/self/status in kB.
long status_kb(const char* key) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, std::strlen(key)) == 0) kb = std::atol(line + std::strlen(key));
  std::fclose(f);
  return kb;
}

// The peak resident memory of one work above the process's own at its
// start, in kB: measured in a fresh run of this program (--peak-of WORK FILE).
long peak_above_start_kb(const char* work, const std::string& path) {
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return -1;
  self[length] = '\0';
  std::string command = "'" + std::string(self) + "' --peak-of " + work + " '" + path + "'";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  long kb = -1;
  if (std::fscanf(p, "%ld", &kb) != 1) kb = -1;
  pclose(p);
  return kb;
}

// The fresh run of --peak-of: the work once, then its peak above the start.
int measure_peak(const char* work, const char* path) {
  long start = status_kb("VmRSS:");
  bool ok = std::strcmp(work, "edflib") == 0   ? edflib_read(path)
            : std::strcmp(work, "window") == 0 ? respiro_window(path)
                                               : respiro_import(path);
  if (!ok) return 1;
  std::printf("%ld\n", status_kb("VmHWM:") - start);
  return 0;
}

// Keeps every benchmark's real time per iteration (the least of the repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      std::string name = r.run_name.function_name;
      double t = r.GetAdjustedRealTime();
      if (!ns.count(name) || t < ns[name]) ns[name] = t;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--peak-of") == 0) {
    std::string path = argv[3];
    Folder = path.substr(0, path.rfind('/'));
    return measure_peak(argv[2], argv[3]);
  }
  for (const Length& l : Lengths) {
    benchmark::RegisterBenchmark((std::string("edflib_read/") + l.name).c_str(), BM_EdflibRead, l)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("import/") + l.name).c_str(), BM_Import, l)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("window/") + l.name).c_str(), BM_Window, l)
        ->Unit(benchmark::kMillisecond);
  }
  if (benchmark_flags_refused(&argc, argv)) return 2;
  char folder[] = "/tmp/respiro-import-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  Folder = folder;
  for (const Length& l : Lengths) make_file(l);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nWhole channel at %d Hz: respiro --import over EDFlib's read\n", RATE);
  std::printf("%-6s %12s %12s %7s %14s %14s %7s\n", "file", "edflib ms", "import ms", "time", "edflib MB",
              "import MB", "memory");
  for (const Length& l : Lengths) {
    std::string e = std::string("edflib_read/") + l.name, i = std::string("import/") + l.name;
    auto& r = reporter.ns;
    if (!r.count(e) || !r.count(i)) continue;
    long em = peak_above_start_kb("edflib", file_of(l)), im = peak_above_start_kb("import", file_of(l));
    std::printf("%-6s %12.1f %12.1f %7.2f %14.1f %14.1f %7.2f\n", l.name, r[e], r[i], r[i] / r[e],
                em / 1024.0, im / 1024.0, static_cast<double>(im) / em);
  }
  std::printf("\nThe 8192-sample window from second 3600 (NAME.dat) over EDFlib's read of the channel\n");
  std::printf("%-6s %12s %12s %7s %14s %14s %7s\n", "file", "edflib ms", "window ms", "time", "edflib MB",
              "window MB", "memory");
  for (const Length& l : Lengths) {
    std::string e = std::string("edflib_read/") + l.name, w = std::string("window/") + l.name;
    auto& r = reporter.ns;
    if (!r.count(e) || !r.count(w)) continue;
    long em = peak_above_start_kb("edflib", file_of(l)), wm = peak_above_start_kb("window", file_of(l));
    std::printf("%-6s %12.1f %12.3f %7.4f %14.1f %14.1f %7.4f\n", l.name, r[e], r[w], r[w] / r[e],
                em / 1024.0, wm / 1024.0, static_cast<double>(wm) / em);
  }
  for (const Length& l : Lengths) std::remove(file_of(l).c_str());
  std::remove((Folder + "/out.sim").c_str());
  std::remove((Folder + "/out.dat").c_str());
  rmdir(folder);
  benchmark::Shutdown();
  return 0;
}
