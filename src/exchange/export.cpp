// SPDX-License-Identifier: GPL-3.0-or-later
// The export of the analysed signal to a spreadsheet file and an EDF+ file.
#include "exchange/export.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>

#include "analysis/calibration.h"
#include "analysis/index_screen.h"
#include "analysis/indices.h"
#include "analysis/markers.h"
#include "analysis/signal.h"
#include "analysis/stages.h"
#include "platform/clock.h"
#include "platform/safe_file.h"
#include "ui/messages.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

constexpr int RATE = static_cast<int>(SIGNAL_RATE);

// A sample in ml, with the calibration where it applies.
double sample_ml(int v) { return level_ml(v); }

// The breath mark of each sample: 1 a breath starts, 2 one ends, 3 both.
std::vector<int> breath_marks(void) {
  std::vector<int> marks(SIGNAL_SAMPLES, 0);
  if (!app_state.signal_segmented) return marks;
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

// The block of the breaths the indices come from: one row each, then a blank line.
std::string breaths_text(void) {
  std::vector<BreathRow> rows;
  std::vector<int16_t> maxima, minima;
  indices_breaths(&rows, &maxima, &minima);
  if (rows.empty()) return "";
  std::string out =
      "respiratie,inceput (s),Ti (s),Te (s),perioada (s),Vi (ml),Ve (ml),debit insp (ml/s),debit exp "
      "(ml/s)\n";
  char row[160];
  for (size_t i = 0; i < rows.size(); ++i) {
    BreathFigures f = breath_figures(rows[i]);
    std::snprintf(row, sizeof row, "%zu,%.2f,%.2f,%.2f,%.2f,%.1f,%.1f,%.1f,%.1f\n", i + 1, f.start_s, f.ti_s,
                  f.te_s, f.period_s, f.insp_ml, f.exp_ml, f.insp_flow_ml_s, f.exp_flow_ml_s);
    out += row;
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
  // The first line says which filter made the signal.
  std::string out = "filtru," + filter_description() + "\n";
  if (app_state.indices_calculated) out += indices_text() + breaths_text();
  // The markers' column comes only with markers.
  bool marked = signal_markers.count > 0;
  out += marked ? "timp (s),esantion,ml,respiratie,marcaj\n" : "timp (s),esantion,ml,respiratie\n";
  std::vector<int> marks = breath_marks();
  std::vector<std::string> events(marked ? SIGNAL_SAMPLES : 0);
  for (int k = 0; k < signal_markers.count; ++k) {
    const SignalMarker& m = signal_markers.at[k];
    std::string& e = events[m.sample];
    e += (e.empty() ? "" : "; ") + std::to_string(m.digit) + " " + marker_label(m.digit);
  }
  char row[96];
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) {
    std::snprintf(row, sizeof row, marked ? "%.2f,%d,%.1f,%s," : "%.2f,%d,%.1f,%s\n",
                  i / static_cast<double>(RATE), AnalysisSignal[i], sample_ml(AnalysisSignal[i]),
                  MarkNames[marks[i]]);
    out += row;
    if (marked) out += events[i] + "\n";
  }
  return out;
}

std::vector<EdfAnnotation> breath_annotations(void) {
  std::vector<EdfAnnotation> out;
  if (!app_state.signal_segmented) return out;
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

std::vector<EdfAnnotation> marker_annotations(void) {
  std::vector<EdfAnnotation> out;
  for (int k = 0; k < signal_markers.count; ++k) {
    EdfAnnotation a;
    a.onset = signal_markers.at[k].sample / static_cast<double>(RATE);
    a.text = "Marcaj " + std::to_string(signal_markers.at[k].digit) + ": " +
             marker_label(signal_markers.at[k].digit);
    out.push_back(a);
  }
  return out;
}

namespace {

// The reason of a file that could not be written: its name and why.
std::string failure(const std::string& path, int error) {
  return "Eroare la scrierea fisierului " + std::filesystem::path(path).filename().string() + ": " +
         error_reason(error);
}

}  // namespace

namespace {

// The whole of a longer recording as NAME-complet.edf, with its markers.
bool export_whole_recording(const std::string& path, std::string* reason) {
  const std::vector<uint8_t>& w = whole_recording.samples;
  std::vector<double> ml(w.size());
  for (size_t i = 0; i < w.size(); ++i) ml[i] = sample_ml(w[i]);
  std::vector<EdfAnnotation> marks;
  for (const SignalMarker& m : whole_recording.markers) {
    EdfAnnotation a;
    a.onset = m.sample / static_cast<double>(RATE);
    a.text = "Marcaj " + std::to_string(m.digit) + ": " + marker_label(m.digit);
    marks.push_back(a);
  }
  return edf_write_signal(path, "Respiratie", "ml", ml.data(), static_cast<long>(w.size()), RATE,
                          sample_ml(0), sample_ml(SIGNAL_TOP), marks, clock_start(), reason);
}

// The filter that made the signal at its start, the breaths' annotations, then the markers'.
std::vector<EdfAnnotation> export_annotations(void) {
  EdfAnnotation filter;
  filter.onset = 0;
  filter.duration = -1;
  filter.text = "Filtru: " + filter_description();
  std::vector<EdfAnnotation> all = {filter}, breaths = breath_annotations(), markers = marker_annotations();
  all.insert(all.end(), breaths.begin(), breaths.end());
  all.insert(all.end(), markers.begin(), markers.end());
  return all;
}

}  // namespace

bool export_signal(const std::string& base, std::string* reason) {
  std::vector<double> ml(SIGNAL_SAMPLES);
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) ml[i] = sample_ml(AnalysisSignal[i]);
  if (!whole_recording.samples.empty() && !export_whole_recording(base + "-complet.edf", reason))
    return false;
  std::string text = export_csv_text();
  std::string csv_path = base + ".csv", edf_path = base + ".edf";
  // Both files are made whole beside their targets first (each exclusively,
  // never through a link, flushed and checked); only then do both replace
  // the old ones, which otherwise stay as they were.
  FileReplacement csv, edf;
  int error = replacement_begin(csv_path, &csv);
  if (error != 0) {
    *reason = failure(csv_path, error);
    return false;
  }
  error = replacement_seal(&csv, text.data(), text.size());
  if (error != 0) {
    *reason = failure(csv_path, error);
    return false;
  }
  error = replacement_begin(edf_path, &edf);
  if (error == 0)
    error = edf_write_replacement(&edf, "Respiratie", "ml", ml.data(), SIGNAL_SAMPLES, RATE, sample_ml(0),
                                  sample_ml(SIGNAL_TOP), export_annotations(), clock_start());
  if (error != 0) {
    replacement_abandon(&csv);
    *reason = failure(edf_path, error);
    return false;
  }
  error = replacement_rename(&edf);
  if (error != 0) {
    replacement_abandon(&csv);
    *reason = failure(edf_path, error);
    return false;
  }
  error = replacement_rename(&csv);
  if (error != 0) {
    *reason = failure(csv_path, error);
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
    refuse_text(reason.c_str());
    return;
  }
  std::string name = std::filesystem::path(base).filename().string();
  std::string whole = whole_recording.samples.empty() ? "" : ", " + name + "-complet.edf";
  show_message(("Exportat: " + name + ".csv, " + name + ".edf" + whole).c_str());
}
