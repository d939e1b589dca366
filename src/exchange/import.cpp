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

// Turns one channel of a biosignal file into 8-bit samples at 100 Hz. A channel passes through
// open_import_channel, which checks it and fills the ImportChannel that the later steps take.
// window_from then makes a fixed window of SIGNAL_SAMPLES, and stream_from makes everything from
// the start second on; both resample through at_100hz and finish with scale_to_units.
// import_signal_file puts the questions on the prompt line around these steps, while the
// command-line converter calls them directly.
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
  // Matched anywhere in the lower-cased label, so "Airflow" is found through "flow".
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
    // Bytes from 128 up become '?' whether char is signed or not: they are either negative or
    // above 126.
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
    // A typed 0 counts as Enter. A number above n asks the question again.
    if (c == 0) return deflt;
    if (c <= n) return static_cast<int>(c - 1);
  }
}

}  // namespace

int default_channel(const BiosignalFile& file) {
  // The first match in file order wins. Without a match the answer is 0, which open_import_channel
  // still refuses when the file has no channels.
  for (size_t i = 0; i < file.channels.size(); ++i)
    if (says_respiration(file.channels[i])) return static_cast<int>(i);
  return 0;
}

// Fills out only after every check has passed; on false, out is untouched and reason is set.
bool open_import_channel(const BiosignalFile& file, int channel, ImportChannel* out, std::string* reason) {
  if (channel < 0 || channel >= static_cast<int>(file.channels.size())) {
    *reason = "Canal inexistent";
    return false;
  }
  const BiosignalChannel& c = file.channels[channel];
  if (!biosignal_channel_sound(c, reason)) return false;
  if (c.samples <= 0) {
    *reason = "Canal gol";
    return false;
  }
  // Only the address is kept, so the BiosignalFile must outlive the ImportChannel.
  out->file = &file;
  out->channel = channel;
  out->rate = c.rate;
  out->samples = c.samples;
  out->unit = c.unit;
  return true;
}

long length_at_100hz(const ImportChannel& c) {
  return resampled_length(static_cast<long>(c.samples), c.rate, WORK_RATE);
}

// The result tells which scaling was used, not success: false for a known volume unit, true for
// percentiles, where the link to ml is lost.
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

// The most input samples read at a time for a sample file.
constexpr double STREAM_PIECE_INPUT = 1 << 18;

// count samples at 100 Hz from output index first, from the input samples
// they reach only (read through hold); false with a reason.
bool at_100hz(const ImportChannel& c, const BiosignalHold& hold, long first, long count, double* y,
              std::string* reason) {
  long lo = 0, hi = 0;
  long total = static_cast<long>(c.samples);
  // Finds the input range lo to hi that the wanted outputs depend on, so a long channel need not
  // be read whole.
  resample_reach(total, c.rate, WORK_RATE, first, count, &lo, &hi);
  std::vector<double> x;
  double rate = 0;
  if (!biosignal_read_held(*c.file, hold, c.channel, lo, hi - lo, &x, &rate, reason)) return false;
  if (x.empty()) {
    *reason = "Canal gol";
    return false;
  }
  if (!hold_gaps(x.data(), static_cast<long>(x.size()))) {
    *reason = "Canal fara esantioane valide";
    return false;
  }
  // lo and total place the piece within the whole channel, so that pieces made separately share
  // one time axis.
  resample_part(x.data(), lo, static_cast<long>(x.size()), total, c.rate, WORK_RATE, first, count, y);
  return true;
}

// The output index of a start second; false when the channel ends before it
// (checked before the multiplication, which cannot then overflow).
bool first_index(const ImportChannel& c, long start_s, long* first) {
  long length = length_at_100hz(c);
  // The division rounds down, so first may equal length: with 12000 outputs, second 120 passes and
  // gives 12000. Callers must therefore test first against length themselves.
  if (start_s < 0 || start_s > length / static_cast<long>(WORK_RATE)) return false;
  *first = start_s * static_cast<long>(WORK_RATE);
  return true;
}

}  // namespace

bool window_from(const ImportChannel& c, long start_s, uint8_t* window, bool* percentile,
                 std::string* reason) {
  long first = 0, length = length_at_100hz(c);
  // With 10000 outputs, second 18 fits (1800 + 8192 = 9992) and second 19 does not (10092).
  if (!first_index(c, start_s, &first) || first + SIGNAL_SAMPLES > length) {
    char text[80];
    std::snprintf(text, sizeof text, "Canal prea scurt de la secunda %ld (%.1f s)", start_s,
                  length / WORK_RATE);
    *reason = text;
    return false;
  }
  std::vector<double> y(SIGNAL_SAMPLES);
  if (!at_100hz(c, BiosignalHold{}, first, SIGNAL_SAMPLES, y.data(), reason)) return false;
  *percentile = scale_to_units(y.data(), SIGNAL_SAMPLES, c.unit, window);
  return true;
}

bool stream_from(const ImportChannel& c, long start_s, std::vector<uint8_t>* out, std::string* reason) {
  long first = 0, length = length_at_100hz(c);
  if (!first_index(c, start_s, &first) || first >= length) {
    *reason = "canalul se termina inainte de secunda " + std::to_string(start_s);
    return false;
  }
  long count = length - first;
  // Tested before the buffer for count doubles is allocated.
  if (count > MAX_STREAM_SAMPLES) {
    *reason = "canalul este mai lung de 24 h de la secunda " + std::to_string(start_s);
    return false;
  }
  std::vector<double> y(static_cast<size_t>(count));
  double per_piece = STREAM_PIECE_INPUT * WORK_RATE / c.rate;
  // Outputs per piece: at 256 Hz, 262144 * 100 / 256 = 102400. High rates are held at 4096 or
  // more, so 10000 Hz gives 4096 instead of 2621. Comparing with count as a double first keeps a
  // huge quotient from a very low rate out of the cast to long.
  long piece = per_piece > count ? count : (per_piece < 4096 ? 4096 : static_cast<long>(per_piece));
  // The file stays open across the pieces.
  BiosignalHold hold;
  if (!biosignal_hold(*c.file, &hold, reason)) return false;
  for (long done = 0; done < count; done += piece) {
    long n = count - done < piece ? count - done : piece;
    if (!at_100hz(c, hold, first + done, n, y.data() + done, reason)) return false;
  }
  out->resize(y.size());
  // Scaled once over all the pieces; scaling each by itself would give every piece its own
  // percentiles and leave steps at the joins.
  scale_to_units(y.data(), static_cast<long>(y.size()), c.unit, out->data());
  return true;
}

ImportOutcome import_signal_file(const std::string& path, uint8_t* window, bool* percentile) {
  BiosignalFile file;
  std::string reason;
  switch (biosignal_open(path, &file, &reason)) {
    // No message here: the caller goes on to read the file as plain samples.
    case BIOSIGNAL_UNKNOWN: return IMPORT_PLAIN;
    case BIOSIGNAL_ARCHIVE: reason = "Fisierul este o arhiva arj, nu un semnal"; break;
    case BIOSIGNAL_DAMAGED: break;
    case BIOSIGNAL_OK: {
      ImportChannel c;
      if (!open_import_channel(file, ask_channel(file), &c, &reason)) break;
      // The last second that still leaves a full window: (10000 - 8192) / 100 = 18. Below 0 no
      // question is asked, and window_from supplies the reason.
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
  // Every refusal breaks out of the switch to here with reason already set, so it is logged and
  // shown once.
  log_refusal(path.c_str(), reason.c_str());
  show_message(reason.c_str());
  return IMPORT_REFUSED;
}
