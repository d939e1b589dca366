// SPDX-License-Identifier: GPL-3.0-or-later
// The report's PDF pages: a teacher's pile (respiro --report over a list of
// 100 records of lab/demo.dat, each archive unpacked by arj, whole), one
// page composed and rendered, and cairo's rendering of a composed page alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/filter.h"
#include "analysis/index_screen.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "bench_flags.h"
#include "platform/spawn.h"
#include "records/patient.h"
#include "records/report.h"
#include "records/report_command.h"
#include "ui/state.h"

namespace fs = std::filesystem;

namespace {

constexpr int RECORDS = 100;
std::string Folder;

// lab/demo.dat after the rapid filter (h = 75), its extremes and indices in memory.
std::vector<uint8_t> demo_signal() {
  std::ifstream in(std::string(RESPIRO_SOURCE_DIR) + "/lab/demo.dat", std::ios::binary);
  std::vector<uint8_t> raw(SIGNAL_SAMPLES), s(SIGNAL_SAMPLES);
  in.read(reinterpret_cast<char*>(raw.data()), SIGNAL_SAMPLES);
  rapid_smooth(raw.data(), s.data(), 75);
  return s;
}

// A list of 100 records, each with the indices and its signal in an arj archive.
bool make_list() {
  char dir[] = "/tmp/respiro-report-bench.XXXXXX";
  if (!mkdtemp(dir)) return false;
  Folder = dir;
  std::vector<uint8_t> s = demo_signal();
  std::memcpy(AnalysisSignal, s.data(), SIGNAL_SAMPLES);
  mark_extremes();
  IndexValues v;
  compute_indices(&v);
  std::vector<uint8_t> coded(SIGNAL_SAMPLES);
  difference_encode(s.data(), coded.data(), SIGNAL_SAMPLES);
  std::ofstream(Folder + "/semnal.tmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(coded.data()), SIGNAL_SAMPLES);
  std::string list;
  for (int i = 0; i < RECORDS; ++i) {
    PatientRecord r;
    set_field(r.name, NAME_FIELD, "Pacient" + std::to_string(i));
    set_field(r.first_name, FIRST_NAME_FIELD, "Ion");
    set_field(r.age, AGE_FIELD, "20");
    r.day = 5, r.month = 3, r.year = 1994;
    r.prev = static_cast<int16_t>(i);
    r.next = static_cast<int16_t>(i + 1 < RECORDS ? i + 2 : 0);
    r.filtered_flag = r.indices_flag = 'd';
    r.indices = round_indices(v);
    set_field(r.archive_name, ARCHIVE_NAME_FIELD, "P" + std::to_string(i) + ".dat");
    uint8_t b[PATIENT_RECORD_SIZE];
    record_encode(r, b);
    list.append(reinterpret_cast<const char*>(b), sizeof b);
  }
  std::ofstream(Folder + "/clasa.lst", std::ios::binary).write(list.data(), static_cast<long>(list.size()));
  fs::path here = fs::current_path();
  fs::current_path(Folder);
  int quiet = dup(1), null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  bool ok = true;
  for (int i = 0; i < RECORDS && ok; ++i) {
    std::string reason;
    ok = spawn_wait("arj", {"arj", "a", "P" + std::to_string(i) + ".dat", "semnal.tmp"}, &reason) == 0;
  }
  dup2(quiet, 1);
  close(null);
  close(quiet);
  fs::current_path(here);
  return ok;
}

// respiro --report clasa.lst --out DIR, whole: 100 archives unpacked, 100 PDFs.
void BM_ReportList100(benchmark::State& state) {
  if (Folder.empty() && !make_list()) {
    state.SkipWithError("the list of 100 records cannot be made (arj?)");
    return;
  }
  fs::path here = fs::current_path();
  int run = 0;
  for (auto _ : state) {
    std::string out = Folder + "/out" + std::to_string(run++);
    std::string list = Folder + "/clasa.lst";
    const char* args[] = {"respiro", "--report", list.c_str(), "--out", out.c_str()};
    int quiet = dup(1), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);  // the archiver's chatter
    int status = report_command(5, const_cast<char**>(args));
    dup2(quiet, 1);
    close(null);
    close(quiet);
    if (status != 0) state.SkipWithError("--report failed");
    state.PauseTiming();
    fs::current_path(here);
    fs::remove_all(out);
    state.ResumeTiming();
  }
  state.counters["pdfs"] = RECORDS;
}
BENCHMARK(BM_ReportList100)->Unit(benchmark::kMillisecond)->UseRealTime();

// One page: the content from the program's state, composed and rendered to PDF bytes.
void BM_ReportPage(benchmark::State& state) {
  std::vector<uint8_t> s = demo_signal();
  std::memcpy(AnalysisSignal, s.data(), SIGNAL_SAMPLES);
  app_state.indices_calculated = true;
  mark_extremes();
  IndexValues v;
  compute_indices(&v);
  respiratory_indices = round_indices(v);
  PatientRecord r;
  set_field(r.name, NAME_FIELD, "Popescu");
  std::string pdf, reason;
  for (auto _ : state) {
    ReportContent c = report_content(r, ".");
    benchmark::DoNotOptimize(pdf_render(report_document(c), &pdf, &reason));
  }
  state.counters["bytes"] = static_cast<double>(pdf.size());
}
BENCHMARK(BM_ReportPage)->Unit(benchmark::kMillisecond);

// cairo alone: the composed page's PDF surface, paths and texts.
void BM_CairoRenderOnly(benchmark::State& state) {
  std::vector<uint8_t> s = demo_signal();
  std::memcpy(AnalysisSignal, s.data(), SIGNAL_SAMPLES);
  app_state.indices_calculated = true;
  PatientRecord r;
  PdfDocument d = report_document(report_content(r, "."));
  std::string pdf, reason;
  for (auto _ : state) benchmark::DoNotOptimize(pdf_render(d, &pdf, &reason));
}
BENCHMARK(BM_CairoRenderOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (benchmark_flags_refused(&argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!Folder.empty()) fs::remove_all(Folder);
  return 0;
}
