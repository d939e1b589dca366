// SPDX-License-Identifier: GPL-3.0-or-later
// WFDB records (a .hea header beside its signal files), formats 16 and 212,
// read by ourselves: libbiosig mixes up the channels of a record whose
// signals differ in rate.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/biosignal.h"
#include "platform/biosignal_readers.h"

namespace {

constexpr double DEFAULT_FREQUENCY = 250.0;  // a record line without a frequency
constexpr double DEFAULT_GAIN = 200.0;       // a gain of 0 or none

// One signal line of a header.
struct WfdbSignal {
  std::string file;
  int format = 0;
  int spf = 1;      // samples per frame
  long offset = 0;  // bytes before the first sample
  double gain = DEFAULT_GAIN;
  double baseline = 0;
  std::string unit = "mV";
  bool has_checksum = false;
  int checksum = 0;
  std::string label;
};

struct WfdbHeader {
  double frequency = DEFAULT_FREQUENCY;
  long long frames = -1;  // -1: from the signal file's length
  std::vector<WfdbSignal> signals;
};

// Reads "16", "212x4", "16+512", "212:3" into the signal; false when malformed.
bool parse_format(const std::string& t, WfdbSignal* s) {
  char* end = nullptr;
  s->format = static_cast<int>(std::strtol(t.c_str(), &end, 10));
  if (end == t.c_str()) return false;
  while (*end) {
    char mark = *end++;
    char* next = nullptr;
    long v = std::strtol(end, &next, 10);
    if (next == end || v < 0) return false;
    if (mark == 'x') s->spf = static_cast<int>(v);
    else if (mark == '+') s->offset = v;
    else if (mark != ':') return false;
    end = next;
  }
  return s->spf >= 1;
}

// Reads "gain[(baseline)][/units]" into the signal (the baseline defaults to adc zero later).
bool parse_gain(const std::string& t, WfdbSignal* s, bool* has_baseline) {
  char* end = nullptr;
  double g = std::strtod(t.c_str(), &end);
  if (end == t.c_str()) return false;
  if (g != 0) s->gain = g;
  if (*end == '(') {
    s->baseline = std::strtod(end + 1, &end);
    if (*end != ')') return false;
    ++end;
    *has_baseline = true;
  }
  if (*end == '/') s->unit = end + 1;
  else if (*end) return false;
  return true;
}

// Reads one signal line; false when malformed.
bool parse_signal(const std::string& line, WfdbSignal* s) {
  std::istringstream in(line);
  std::string fmt, gain, word;
  if (!(in >> s->file >> fmt) || !parse_format(fmt, s)) return false;
  bool has_baseline = false;
  long adc_zero = 0;
  if (in >> gain && !parse_gain(gain, s, &has_baseline)) return false;
  std::string res, zero, init, sum, block;
  if (in >> res && in >> zero) adc_zero = std::atol(zero.c_str());
  if (!has_baseline) s->baseline = static_cast<double>(adc_zero);
  if (in >> init && in >> sum) {
    s->has_checksum = true;
    s->checksum = std::atoi(sum.c_str());
  }
  in >> block;
  std::getline(in >> std::ws, s->label);
  while (!s->label.empty() && (s->label.back() == '\r' || s->label.back() == ' ')) s->label.pop_back();
  return true;
}

// Reads the header; false with a reason when it is not one we can read.
bool read_header(const std::string& path, WfdbHeader* h, std::string* reason) {
  std::ifstream in(path);
  std::string line;
  bool record = false;
  int nsig = 0;
  *reason = "Fisier deteriorat: antet gresit";
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    if (!record) {
      std::istringstream r(line);
      std::string name, freq;
      if (!(r >> name >> nsig) || nsig < 1) return false;
      if (name.find('/') != std::string::npos) {
        *reason = "Inregistrare WFDB pe segmente: neacceptata";
        return false;
      }
      if (r >> freq) {
        double f = std::strtod(freq.c_str(), nullptr);
        if (f > 0) h->frequency = f;
        long long frames = -1;
        if (r >> frames) h->frames = frames;
      }
      record = true;
    } else if (static_cast<int>(h->signals.size()) < nsig) {
      WfdbSignal s;
      if (!parse_signal(line, &s)) return false;
      h->signals.push_back(s);
    }
  }
  return record && static_cast<int>(h->signals.size()) == nsig;
}

// The path of a signal file named in a header (beside the header).
std::string beside(const std::string& header_path, const std::string& name) {
  return (std::filesystem::path(header_path).parent_path() / name).string();
}

// Decodes a stream of format-16 or format-212 samples from bytes.
void decode(int format, const std::string& bytes, std::vector<int>* out) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  if (format == 16) {
    for (size_t i = 0; i + 1 < n; i += 2) out->push_back(static_cast<int16_t>(b[i] | (b[i + 1] << 8)));
    return;
  }
  // 212: two 12-bit samples in three bytes.
  for (size_t i = 0; i + 1 < n; i += 3) {
    int s0 = b[i] | ((b[i + 1] & 0x0F) << 8);
    out->push_back(s0 >= 2048 ? s0 - 4096 : s0);
    if (i + 2 >= n) break;
    int s1 = b[i + 2] | ((b[i + 1] & 0xF0) << 4);
    out->push_back(s1 >= 2048 ? s1 - 4096 : s1);
  }
}

}  // namespace

bool wfdb_open_header(const std::string& header_path, BiosignalFile* file, std::string* reason) {
  WfdbHeader h;
  if (!read_header(header_path, &h, reason)) return false;
  file->format = "WFDB";
  for (const WfdbSignal& s : h.signals) {
    BiosignalChannel c;
    c.label = s.label;
    c.unit = s.unit;
    c.rate = h.frequency * s.spf;
    c.samples = h.frames >= 0 ? h.frames * s.spf : 0;
    file->channels.push_back(c);
  }
  return true;
}

bool wfdb_record_header(const std::string& path) {
  // The record line comes within the first few comment lines.
  constexpr size_t LOOK = 4096;
  std::ifstream f(path, std::ios::binary);
  std::string head(LOOK, '\0');
  f.read(head.data(), static_cast<std::streamsize>(LOOK));
  head.resize(static_cast<size_t>(f.gcount()));
  std::istringstream in(head);
  std::string line;
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream r(line);
    std::string name, nsig;
    if (!(r >> name >> nsig) || nsig.find_first_not_of("0123456789") != std::string::npos) return false;
    name = name.substr(0, name.find('/'));
    return name == std::filesystem::path(path).stem().string();
  }
  return false;
}

bool wfdb_header_readable(const std::string& header_path) {
  WfdbHeader h;
  std::string reason;
  return read_header(header_path, &h, &reason);
}

bool wfdb_header_names(const std::string& header_path, const std::string& data_path) {
  WfdbHeader h;
  std::string reason;
  if (!read_header(header_path, &h, &reason)) return false;
  std::string name = std::filesystem::path(data_path).filename().string();
  for (const WfdbSignal& s : h.signals)
    if (s.file == name) return true;
  return false;
}

bool wfdb_our_formats(const std::string& header_path) {
  WfdbHeader h;
  std::string reason;
  if (!read_header(header_path, &h, &reason)) return true;  // ours to refuse with the reason
  for (const WfdbSignal& s : h.signals)
    if (s.format != 16 && s.format != 212) return false;
  return true;
}

namespace {

// Where a signal lies in the frames of its file: the frame's size and the
// signal's first place in it (every signal of one file shares its format).
bool frame_layout(const WfdbHeader& h, int channel, int* frame, int* at) {
  const WfdbSignal& sig = h.signals[channel];
  *frame = *at = 0;
  for (int i = 0; i < static_cast<int>(h.signals.size()); ++i) {
    if (h.signals[i].file != sig.file) continue;
    if (h.signals[i].format != sig.format) return false;
    if (i == channel) *at = *frame;
    *frame += h.signals[i].spf;
  }
  return true;
}

// The decoded samples of a signal's file from its byte offset; false when
// the file cannot be opened.
bool read_stream(const std::string& header_path, const WfdbSignal& sig, std::vector<int>* stream) {
  std::ifstream in(beside(header_path, sig.file), std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  in.seekg(sig.offset);
  bytes << in.rdbuf();
  decode(sig.format, bytes.str(), stream);
  return true;
}

}  // namespace

bool wfdb_read_channel(const BiosignalFile& file, int channel, std::vector<double>* samples, double* rate,
                       std::string* reason) {
  WfdbHeader h;
  if (!read_header(file.path, &h, reason) || channel >= static_cast<int>(h.signals.size())) return false;
  const WfdbSignal& sig = h.signals[channel];
  int frame = 0, at = 0;
  if (!frame_layout(h, channel, &frame, &at)) {
    *reason = "Fisier deteriorat: antet gresit";
    return false;
  }
  std::vector<int> stream;
  if (!read_stream(file.path, sig, &stream)) {
    *reason = "Fisierul de date lipseste: " + sig.file;
    return false;
  }
  long long frames = static_cast<long long>(stream.size()) / frame;
  if (h.frames >= 0 && frames < h.frames) {
    *reason = "Fisier deteriorat: date incomplete";
    return false;
  }
  if (h.frames >= 0) frames = h.frames;
  int invalid = sig.format == 16 ? -32768 : -2048;
  int16_t sum = 0;
  samples->reserve(static_cast<size_t>(frames * sig.spf));
  for (long long f = 0; f < frames; ++f) {
    for (int k = 0; k < sig.spf; ++k) {
      int d = stream[static_cast<size_t>(f * frame + at + k)];
      sum = static_cast<int16_t>(sum + d);
      samples->push_back(d == invalid ? NAN : (d - sig.baseline) / sig.gain);
    }
  }
  if (sig.has_checksum && h.frames >= 0 && sum != static_cast<int16_t>(sig.checksum)) {
    *reason = "Fisier deteriorat: suma de control gresita";
    samples->clear();
    return false;
  }
  *rate = h.frequency * sig.spf;
  return true;
}
