// SPDX-License-Identifier: GPL-3.0-or-later
// The export of the analysed signal to a spreadsheet file and an EDF+ file.
#include "exchange/export.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>

#include "analysis/calibration.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/speaker.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

constexpr int RATE = static_cast<int>(SIGNAL_RATE);

// A sample in ml, with the calibration where it applies.
double sample_ml(int v) { return level_ml(v); }

// The breath mark of each sample: 1 a breath starts, 2 one ends, 3 both.
std::vector<int> breath_marks(void) {
  std::vector<int> marks(SIGNAL_SAMPLES, 0);
  if (app_state.signal_segmented != 'y') return marks;
  int n = breath_count();
  for (int b = 0; b < n; ++b) {
    int start = MinimaList[b], end = MinimaList[b + 1];
    if (start >= 0 && start < SIGNAL_SAMPLES) marks[start] |= 1;
    if (end >= 0 && end < SIGNAL_SAMPLES) marks[end] |= 2;
  }
  return marks;
}

// The indices block of the CSV header.
std::string indices_text(void) {
  std::string out = "indice,valoare\n";
  char value[32];
  for (const IndexDescription& d : INDEX_TABLE) {
    std::snprintf(value, sizeof value, d.export_format, stored_index_value(d, respiratory_indices));
    out += std::string(d.export_name) + " (" + d.unit + ")," + value + "\n";
  }
  return out + "\n";
}

// Now, by the program's clock, as an EDF+ start (EDF dates run 1985-2084).
EdfStart clock_start(void) {
  struct date d;
  struct time t;
  getdate(&d);
  gettime(&t);
  EdfStart s;
  if (d.da_year >= 1985 && d.da_year <= 2084) {
    s.year = d.da_year;
    s.month = d.da_mon;
    s.day = d.da_day;
    s.hour = t.ti_hour;
    s.minute = t.ti_min;
    s.second = t.ti_sec;
  }
  return s;
}

}  // namespace

std::string export_csv_text(void) {
  static const char* const MarkNames[] = {"", "inceput", "sfarsit", "sfarsit+inceput"};
  std::string out = app_state.indices_calculated == 'd' ? indices_text() : "";
  out += "timp (s),esantion,ml,respiratie\n";
  std::vector<int> marks = breath_marks();
  char row[96];
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) {
    std::snprintf(row, sizeof row, "%.2f,%d,%.1f,%s\n", i / static_cast<double>(RATE), AnalysisSignal[i],
                  sample_ml(AnalysisSignal[i]), MarkNames[marks[i]]);
    out += row;
  }
  return out;
}

std::vector<EdfAnnotation> breath_annotations(void) {
  std::vector<EdfAnnotation> out;
  if (app_state.signal_segmented != 'y') return out;
  int n = breath_count();
  for (int b = 0; b < n; ++b) {
    EdfAnnotation a;
    a.onset = MinimaList[b] / static_cast<double>(RATE);
    a.duration = (MinimaList[b + 1] - MinimaList[b]) / static_cast<double>(RATE);
    a.text = "Respiratie " + std::to_string(b + 1);
    out.push_back(a);
  }
  return out;
}

namespace {

// Writes the CSV text as the whole file, atomically.
bool write_csv(const std::string& path) {
  std::string text = export_csv_text();
  return write_file_atomic(path, text.data(), text.size());
}

}  // namespace

bool export_signal(const std::string& base, std::string* reason) {
  std::vector<double> ml(SIGNAL_SAMPLES);
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) ml[i] = sample_ml(AnalysisSignal[i]);
  if (!edf_write_signal(base + ".edf", "Respiratie", "ml", ml.data(), SIGNAL_SAMPLES, RATE, sample_ml(0),
                        sample_ml(SIGNAL_TOP), breath_annotations(), clock_start(), reason))
    return false;
  if (!write_csv(base + ".csv")) {
    *reason = "Eroare la scrierea fisierului .csv";
    return false;
  }
  return true;
}

void cmd_export_signal(void) {
  std::string base = app_state.chosen_path;
  size_t dot = base.find_last_of('.'), slash = base.find_last_of('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
      (strcasecmp(base.c_str() + dot, ".csv") == 0 || strcasecmp(base.c_str() + dot, ".edf") == 0))
    base.erase(dot);
  std::string reason;
  std::error_code ec;
  bool named = !base.empty() && base.back() != '/' && !std::filesystem::is_directory(base, ec);
  if (!named) reason = "Fisierul nu se poate deschide";
  if (!named || !export_signal(base, &reason)) {
    error_beep();
    show_message(reason.c_str());
    return;
  }
  std::string name = std::filesystem::path(base).filename().string();
  show_message(("Exportat: " + name + ".csv, " + name + ".edf").c_str());
}
