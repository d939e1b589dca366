// SPDX-License-Identifier: GPL-3.0-or-later
// Import of standard biosignal files: the channel and start questions and
// the making of the 100-Hz window.
#include "exchange/import.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "analysis/signal.h"
#include "exchange/resample.h"
#include "exchange/scaling.h"
#include "ui/messages.h"
#include "ui/prompt.h"

const char ScaledMessage[] = "Scalat: percentilele 1-99 pe 10-245";

namespace {

constexpr double WORK_RATE = SIGNAL_RATE;
constexpr int QUESTION_CHARS = 40;  // what fits left of the number echo

// Lower-case copy of a text.
std::string lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// True when a channel's label or unit says it is a breathing signal.
bool says_respiration(const BiosignalChannel& c) {
  static const char* const Words[] = {"resp", "rsp",   "breath", "thor",  "abdo",
                                      "flow", "nasal", "pneum",  "spiro", "volum"};
  std::string label = lower(c.label), unit = lower(c.unit);
  for (const char* w : Words)
    if (label.find(w) != std::string::npos) return true;
  return volume_unit_ml(c.unit.c_str()) > 0 || unit == "l/s" || unit == "ml/s" || unit == "l/min";
}

// The channel question: the default, then as many "N:LABEL" as fit.
std::string channel_question(const BiosignalFile& file, int deflt) {
  std::string q = "Canal [" + std::to_string(deflt + 1) + "]";
  for (size_t i = 0; i < file.channels.size(); ++i) {
    std::string label = file.channels[i].label.substr(0, 8);
    for (char& c : label)
      if (c < 32 || c > 126) c = '?';
    std::string item = " " + std::to_string(i + 1) + ":" + label;
    if (q.size() + item.size() > QUESTION_CHARS - (i + 1 < file.channels.size() ? 2 : 0)) {
      q += " ..";
      break;
    }
    q += item;
  }
  return q;
}

// Asks for the channel until one of the file's is typed (Enter: the default).
int ask_channel(const BiosignalFile& file) {
  int deflt = default_channel(file), n = static_cast<int>(file.channels.size());
  std::string q = channel_question(file, deflt);
  for (;;) {
    prompt_question(q.c_str());
    long c = read_long();
    if (c == 0) return deflt;
    if (c <= n) return static_cast<int>(c - 1);
  }
}

}  // namespace

int default_channel(const BiosignalFile& file) {
  for (size_t i = 0; i < file.channels.size(); ++i)
    if (says_respiration(file.channels[i])) return static_cast<int>(i);
  return 0;
}

bool read_import_channel(const BiosignalFile& file, int channel, ImportChannel* out, std::string* reason) {
  if (!biosignal_read(file, channel, &out->samples, &out->rate, reason)) return false;
  out->unit = file.channels[channel].unit;
  if (out->rate <= 0 || out->samples.empty()) {
    *reason = "Canal gol";
    return false;
  }
  if (!hold_gaps(out->samples.data(), static_cast<long>(out->samples.size()))) {
    *reason = "Canal fara esantioane valide";
    return false;
  }
  return true;
}

long length_at_100hz(const ImportChannel& c) {
  return resampled_length(static_cast<long>(c.samples.size()), c.rate, WORK_RATE);
}

bool scale_to_units(const double* x, long count, const std::string& unit, uint8_t* out) {
  double ml = volume_unit_ml(unit.c_str());
  if (ml > 0) {
    scale_volume_units(x, count, ml, out);
    return false;
  }
  scale_percentile(x, count, out);
  return true;
}

namespace {

// count samples at 100 Hz from output index first.
std::vector<double> at_100hz(const ImportChannel& c, long first, long count) {
  std::vector<double> y(static_cast<size_t>(count));
  resample(c.samples.data(), static_cast<long>(c.samples.size()), c.rate, WORK_RATE, first, count, y.data());
  return y;
}

}  // namespace

bool window_from(const ImportChannel& c, long start_s, uint8_t* window, bool* percentile,
                 std::string* reason) {
  long first = start_s * static_cast<long>(WORK_RATE), length = length_at_100hz(c);
  if (start_s < 0 || first + SIGNAL_SAMPLES > length) {
    char text[64];
    std::snprintf(text, sizeof text, "Canal prea scurt de la secunda %ld (%.1f s)", start_s,
                  length / WORK_RATE);
    *reason = text;
    return false;
  }
  std::vector<double> y = at_100hz(c, first, SIGNAL_SAMPLES);
  *percentile = scale_to_units(y.data(), SIGNAL_SAMPLES, c.unit, window);
  return true;
}

bool stream_from(ImportChannel* c, long start_s, std::vector<uint8_t>* out, std::string* reason) {
  long first = start_s * static_cast<long>(WORK_RATE), length = length_at_100hz(*c);
  if (first >= length) {
    *reason = "canalul se termina inainte de secunda " + std::to_string(start_s);
    return false;
  }
  // The 100-Hz samples take the place of the channel's where the rate is not
  // raised; otherwise they are made beside it and the channel let go.
  if (!resample_in_place(&c->samples, c->rate, WORK_RATE, first, length - first)) {
    std::vector<double> y = at_100hz(*c, first, length - first);
    c->samples.swap(y);
  }
  const std::vector<double>& y = c->samples;
  out->resize(y.size());
  scale_to_units(y.data(), static_cast<long>(y.size()), c->unit, out->data());
  return true;
}

ImportOutcome import_signal_file(const std::string& path, uint8_t* window, bool* percentile) {
  BiosignalFile file;
  std::string reason;
  switch (biosignal_open(path, &file, &reason)) {
    case BIOSIGNAL_UNKNOWN: return IMPORT_PLAIN;
    case BIOSIGNAL_ARCHIVE: reason = "Fisierul este o arhiva arj, nu un semnal"; break;
    case BIOSIGNAL_DAMAGED: break;
    case BIOSIGNAL_OK: {
      ImportChannel c;
      if (!read_import_channel(file, ask_channel(file), &c, &reason)) break;
      long last = (length_at_100hz(c) - SIGNAL_SAMPLES) / static_cast<long>(WORK_RATE);
      std::string q = "Secunda de inceput (0-" + std::to_string(last < 0 ? 0 : last) + ") ?";
      long start = 0;
      if (last >= 0) {
        prompt_question(q.c_str());
        start = read_long();
      }
      clear_prompt_line();
      if (!window_from(c, start, window, percentile, &reason)) break;
      return IMPORT_LOADED;
    }
  }
  log_refusal(path.c_str(), reason.c_str());
  show_message(reason.c_str());
  return IMPORT_REFUSED;
}
