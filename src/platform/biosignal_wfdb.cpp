// SPDX-License-Identifier: GPL-3.0-or-later
// WFDB records (a .hea header beside its signal files), read by ourselves
// (libbiosig mixes up the channels of a record whose signals differ in
// rate); the FLAC-compressed formats 508, 516 and 524 through libFLAC.
#include <FLAC/stream_decoder.h>

#include <algorithm>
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
constexpr int MAX_SPF = 1000;                // samples per frame of one signal
// Format 8 is read from its start: its signal file may be no longer than this.
constexpr long long MAX_DIFFERENCE_FILE = 4LL << 20;
// The most samples of a signal file decoded at a time.
constexpr long long PIECE_SAMPLES = 1LL << 18;

// One signal line of a header.
struct WfdbSignal {
  std::string file;
  int format = 0;
  int spf = 1;      // samples per frame
  long offset = 0;  // bytes before the first sample
  long skew = 0;    // frames the signal was stored late: frame f's sample is stored in frame f + skew
  double gain = DEFAULT_GAIN;
  double baseline = 0;
  std::string unit = "mV";
  int initial = 0;  // format 8: the value before the first difference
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
    if (mark == 'x') s->spf = static_cast<int>(v < MAX_SPF ? v : MAX_SPF + 1);
    else if (mark == '+') s->offset = v;
    else if (mark == ':') s->skew = v < BIOSIGNAL_MAX_SAMPLES ? v : BIOSIGNAL_MAX_SAMPLES;
    else return false;
    end = next;
  }
  return s->spf >= 1 && s->spf <= MAX_SPF && s->offset >= 0;
}

// Reads "gain[(baseline)][/units]" into the signal (the baseline defaults to adc zero later).
bool parse_gain(const std::string& t, WfdbSignal* s, bool* has_baseline) {
  char* end = nullptr;
  double g = std::strtod(t.c_str(), &end);
  if (end == t.c_str()) return false;
  if (!std::isfinite(g)) return false;
  if (g != 0) s->gain = g;
  if (*end == '(') {
    s->baseline = std::strtod(end + 1, &end);
    if (*end != ')' || !std::isfinite(s->baseline)) return false;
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
  if (in >> init) s->initial = std::atoi(init.c_str());
  if (!init.empty() && in >> sum) {
    s->has_checksum = true;
    s->checksum = std::atoi(sum.c_str());
  }
  in >> block;
  std::getline(in >> std::ws, s->label);
  while (!s->label.empty() && (s->label.back() == '\r' || s->label.back() == ' ')) s->label.pop_back();
  return true;
}

// Reads the header; false with a reason when it is not one we can read.
bool read_header(const std::string& path, WfdbHeader* h, BiosignalFailure* reason) {
  std::ifstream in(path);
  std::string line;
  bool record = false;
  int nsig = 0;
  reason->code = BIOSIGNAL_BAD_HEADER;
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    if (!record) {
      std::istringstream r(line);
      std::string name, freq;
      if (!(r >> name >> nsig) || nsig < 1) return false;
      if (name.find('/') != std::string::npos) {
        reason->code = BIOSIGNAL_WFDB_SEGMENTS;
        return false;
      }
      if (r >> freq) {
        double f = std::strtod(freq.c_str(), nullptr);
        if (!(f >= 0 && f <= BIOSIGNAL_MAX_RATE)) {
          reason->code = BIOSIGNAL_RATE_OUT_OF_RANGE;
          return false;
        }
        if (f > 0) h->frequency = f;
        long long frames = -1;
        if (r >> frames) {
          if (frames < 0 || frames > BIOSIGNAL_MAX_SAMPLES) {
            reason->code = BIOSIGNAL_SAMPLES_OUT_OF_RANGE;
            return false;
          }
          h->frames = frames;
        }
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

// The formats read: bytes per group of samples and samples per group.
struct Packing {
  int format, bytes, samples;
};
constexpr Packing PACKINGS[] = {{8, 1, 1},   {16, 2, 1},  {61, 2, 1},  {80, 1, 1},
                                {160, 2, 1}, {212, 3, 2}, {310, 4, 3}, {311, 4, 3}};

// True for the FLAC-compressed formats (8, 16 or 24 bits a sample),
// decoded through libFLAC: one FLAC channel a signal of the file.
bool flac_format(int format) { return format == 508 || format == 516 || format == 524; }

// The packing of a format; nullptr for one we do not read.
const Packing* packing_of(int format) {
  for (const Packing& p : PACKINGS)
    if (p.format == format) return &p;
  return nullptr;
}

// A 10-bit two's complement value.
int ten_bits(unsigned v) {
  v &= 0x3FF;
  return v >= 512 ? static_cast<int>(v) - 1024 : static_cast<int>(v);
}

// Decodes whole groups of samples of a format from bytes (format 8 gives
// the differences, summed by the caller).
void decode(int format, const unsigned char* b, size_t n, std::vector<int>* out) {
  switch (format) {
    case 8:
      for (size_t i = 0; i < n; ++i) out->push_back(static_cast<int8_t>(b[i]));
      return;
    case 16:
      for (size_t i = 0; i + 1 < n; i += 2) out->push_back(static_cast<int16_t>(b[i] | (b[i + 1] << 8)));
      return;
    case 61:
      for (size_t i = 0; i + 1 < n; i += 2) out->push_back(static_cast<int16_t>((b[i] << 8) | b[i + 1]));
      return;
    case 80:
      for (size_t i = 0; i < n; ++i) out->push_back(static_cast<int>(b[i]) - 128);
      return;
    case 160:
      for (size_t i = 0; i + 1 < n; i += 2) out->push_back(static_cast<int>(b[i] | (b[i + 1] << 8)) - 32768);
      return;
    case 212:
      // Two 12-bit samples in three bytes.
      for (size_t i = 0; i + 2 < n; i += 3) {
        int s0 = b[i] | ((b[i + 1] & 0x0F) << 8), s1 = b[i + 2] | ((b[i + 1] & 0xF0) << 4);
        out->push_back(s0 >= 2048 ? s0 - 4096 : s0);
        out->push_back(s1 >= 2048 ? s1 - 4096 : s1);
      }
      return;
    case 310:
      // Three 10-bit samples in two little-endian words: bits 1-10 of each
      // word, the third's halves in bits 11-15 of the first and the second.
      for (size_t i = 0; i + 3 < n; i += 4) {
        unsigned w0 = b[i] | (b[i + 1] << 8), w1 = b[i + 2] | (b[i + 3] << 8);
        out->push_back(ten_bits(w0 >> 1));
        out->push_back(ten_bits(w1 >> 1));
        out->push_back(ten_bits(((w0 >> 11) & 0x1F) | (((w1 >> 11) & 0x1F) << 5)));
      }
      return;
    case 311:
      // Three 10-bit samples in bits 0-9, 10-19 and 20-29 of a little-endian word.
      for (size_t i = 0; i + 3 < n; i += 4) {
        uint32_t w = b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (static_cast<uint32_t>(b[i + 3]) << 24);
        out->push_back(ten_bits(w));
        out->push_back(ten_bits(w >> 10));
        out->push_back(ten_bits(w >> 20));
      }
      return;
    default: return;
  }
}

// The value a format marks a missing sample with (none for some).
bool invalid_value(int format, int* value) {
  switch (format) {
    case 16:
    case 61:
    case 160: *value = -32768; return true;
    case 80:
    case 508: *value = -128; return true;
    case 516: *value = -32768; return true;
    case 524: *value = -8388608; return true;
    case 212: *value = -2048; return true;
    case 310:
    case 311: *value = -512; return true;
    default: return false;
  }
}

// The size of a file; -1 when it cannot be read.
long long file_bytes(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return -1;
  auto n = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<long long>(n);
}

// Where a signal lies in the frames of its file: the frame's size and the
// signal's first place in it (every signal of one file shares its format).
bool frame_layout(const WfdbHeader& h, int channel, long long* frame, long long* at) {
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

// The samples per channel a FLAC file's stream information declares; -1
// when it cannot be read or declares none.
long long flac_frames(const std::string& path) {
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  if (!decoder) return -1;
  auto write = [](const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[], void*) {
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  };
  auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};
  long long frames = -1;
  if (FLAC__stream_decoder_init_file(decoder, path.c_str(), write, nullptr, error, nullptr) ==
          FLAC__STREAM_DECODER_INIT_STATUS_OK &&
      FLAC__stream_decoder_process_until_end_of_metadata(decoder)) {
    FLAC__uint64 n = FLAC__stream_decoder_get_total_samples(decoder);
    if (n > 0) frames = static_cast<long long>(n);
  }
  FLAC__stream_decoder_finish(decoder);
  FLAC__stream_decoder_delete(decoder);
  return frames;
}

// The whole frames a signal's file holds (from its length past the offset,
// or a FLAC file's stream information).
long long frames_in_file(const std::string& header_path, const WfdbHeader& h, int channel) {
  const WfdbSignal& sig = h.signals[channel];
  if (flac_format(sig.format)) return flac_frames(beside(header_path, sig.file));
  const Packing* p = packing_of(sig.format);
  long long frame = 0, at = 0;
  long long bytes = file_bytes(beside(header_path, sig.file));
  if (!p || bytes < 0 || !frame_layout(h, channel, &frame, &at) || frame <= 0) return -1;
  long long data = bytes > sig.offset ? bytes - sig.offset : 0;
  return data / p->bytes * p->samples / frame;
}

}  // namespace

bool wfdb_open_header(const std::string& header_path, BiosignalFile* file, BiosignalFailure* reason) {
  WfdbHeader h;
  if (!read_header(header_path, &h, reason)) return false;
  file->format = "WFDB";
  for (size_t i = 0; i < h.signals.size(); ++i) {
    const WfdbSignal& s = h.signals[i];
    if (!packing_of(s.format) && !flac_format(s.format)) {
      *reason = BiosignalFailure{BIOSIGNAL_WFDB_FORMAT, s.format, ""};
      return false;
    }
    long long in_file = frames_in_file(header_path, h, static_cast<int>(i));
    if (in_file < 0 && flac_format(s.format) && std::filesystem::exists(beside(header_path, s.file))) {
      reason->code = BIOSIGNAL_BAD_FLAC;
      return false;
    }
    if (in_file < 0) {
      *reason = BiosignalFailure{BIOSIGNAL_DATA_MISSING, 0, s.file};
      return false;
    }
    BiosignalChannel c;
    c.label = s.label;
    c.unit = s.unit;
    c.rate = h.frequency * s.spf;
    // A skewed signal is taken from frame skew on: it ends skew frames early
    // unless its file holds them beyond the record's frames.
    long long frames = h.frames >= 0 ? h.frames : in_file;
    if (s.skew > 0 && s.skew >= frames) {
      reason->code = BIOSIGNAL_SKEW_PAST_DATA;
      return false;
    }
    if (s.skew > 0 && in_file < frames + s.skew) frames -= s.skew;
    c.samples = frames * s.spf;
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
  BiosignalFailure reason;
  return read_header(header_path, &h, &reason);
}

bool wfdb_header_names(const std::string& header_path, const std::string& data_path) {
  WfdbHeader h;
  BiosignalFailure reason;
  if (!read_header(header_path, &h, &reason)) return false;
  std::string name = std::filesystem::path(data_path).filename().string();
  for (const WfdbSignal& s : h.signals)
    if (s.file == name) return true;
  return false;
}

bool wfdb_our_formats(const std::string& header_path) {
  WfdbHeader h;
  BiosignalFailure reason;
  if (!read_header(header_path, &h, &reason)) return true;  // ours to refuse with the reason
  for (const WfdbSignal& s : h.signals)
    if (!packing_of(s.format) && !flac_format(s.format)) return false;
  return true;
}

namespace {

// What the FLAC decoder gathers: the samples of every channel interleaved
// frame by frame (as the other formats' frames), from sample index first of
// that stream for count samples.
struct FlacSink {
  std::vector<int>* stream;
  unsigned channels;
  long long first, count, seen = 0;
  bool failed = false;
};

FLAC__StreamDecoderWriteStatus flac_write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const buffer[], void* data) {
  auto* sink = static_cast<FlacSink*>(data);
  if (frame->header.channels != sink->channels) {
    sink->failed = true;
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  for (unsigned i = 0; i < frame->header.blocksize; ++i)
    for (unsigned c = 0; c < sink->channels; ++c, ++sink->seen)
      if (sink->seen >= sink->first && sink->seen < sink->first + sink->count)
        sink->stream->push_back(buffer[c][i]);
  // Past the span nothing more is needed.
  return sink->seen >= sink->first + sink->count ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT
                                                 : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void flac_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
  static_cast<FlacSink*>(data)->failed = true;
}

// Decodes count samples from sample index first of a FLAC signal file's
// interleaved stream of channels signals; false when the file cannot be
// opened or is no sound FLAC stream up to the span's end.
bool read_flac_stream(const std::string& path, unsigned channels, long long first, long long count,
                      std::vector<int>* stream) {
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  if (!decoder) return false;
  FlacSink sink{stream, channels, first, count};
  bool opened = FLAC__stream_decoder_init_file(decoder, path.c_str(), flac_write, nullptr, flac_error,
                                               &sink) == FLAC__STREAM_DECODER_INIT_STATUS_OK;
  if (opened && count > 0) FLAC__stream_decoder_process_until_end_of_stream(decoder);
  FLAC__stream_decoder_finish(decoder);
  FLAC__stream_decoder_delete(decoder);
  return opened && !sink.failed;
}

// The decoded samples of a signal's file from sample index first (of the
// file's interleaved stream) for count samples, read from their bytes only;
// format 8 is read from its start and its differences summed. False when
// the file cannot be opened.
bool read_stream(const std::string& header_path, const WfdbSignal& sig, long long first, long long count,
                 std::vector<int>* stream) {
  const Packing& p = *packing_of(sig.format);
  std::string path = beside(header_path, sig.file);
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bool differences = sig.format == 8;
  long long group = differences ? 0 : first / p.samples;
  long long groups = differences ? (first + count) : (first + count + p.samples - 1) / p.samples - group;
  long long size = file_bytes(path);
  if (differences && size > MAX_DIFFERENCE_FILE) return false;
  // No more than the file holds from there (a header may claim any length).
  long long left = size - sig.offset - group * p.bytes;
  long long held = left > 0 ? (left + p.bytes - 1) / p.bytes : 0;
  if (groups > held) groups = held;
  std::vector<unsigned char> bytes(static_cast<size_t>(groups * p.bytes));
  in.seekg(sig.offset + group * p.bytes);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  stream->reserve(static_cast<size_t>(groups * p.samples));
  decode(sig.format, bytes.data(), bytes.size(), stream);
  long long skip = differences ? 0 : first - group * p.samples;
  stream->erase(stream->begin(),
                stream->begin() + std::min<long long>(skip, static_cast<long long>(stream->size())));
  return true;
}

}  // namespace

bool wfdb_read_span(const BiosignalFile& file, int channel, long long first, long long count,
                    std::vector<double>* samples, double* rate, BiosignalFailure* reason) {
  WfdbHeader h;
  if (!read_header(file.path, &h, reason) || channel >= static_cast<int>(h.signals.size())) return false;
  const WfdbSignal& sig = h.signals[channel];
  long long frame = 0, at = 0;
  if ((!packing_of(sig.format) && !flac_format(sig.format)) || !frame_layout(h, channel, &frame, &at)) {
    reason->code = BIOSIGNAL_BAD_HEADER;
    return false;
  }
  // A FLAC file holds one channel a signal, one sample a frame each.
  bool flac = flac_format(sig.format);
  for (const WfdbSignal& other : h.signals) {
    if (flac && other.file == sig.file && (other.spf != 1 || other.offset != 0)) {
      reason->code = BIOSIGNAL_FLAC_FRAMES;
      return false;
    }
  }
  long long total = file.channels[channel].samples, spf = sig.spf, shift = sig.skew;
  if (first >= total) first = total;
  if (count > total - first) count = total - first;
  // Whole frames that hold the span, as stored (skew frames later), read a
  // piece at a time (format 8, whose differences run from the start, in one
  // piece from its start).
  bool differences = sig.format == 8;
  long long f0 = differences ? 0 : first / spf + shift, f1 = (first + count + spf - 1) / spf + shift;
  long long piece = differences ? f1 - f0 : std::max<long long>(1, PIECE_SAMPLES / frame);
  int invalid = 0;
  bool has_invalid = invalid_value(sig.format, &invalid);
  // The checksum covers the stored frames, which a skewed signal does not read whole.
  bool whole = first == 0 && count == total && h.frames >= 0 && shift == 0;
  int16_t sum = 0;
  int level = sig.initial;
  samples->clear();
  samples->reserve(static_cast<size_t>(count));
  std::vector<int> stream;
  for (long long from = f0; from < f1; from += piece) {
    long long frames = std::min(piece, f1 - from);
    stream.clear();
    if (flac && !read_flac_stream(beside(file.path, sig.file), static_cast<unsigned>(frame), from * frame,
                                  frames * frame, &stream)) {
      reason->code = BIOSIGNAL_BAD_FLAC;
      return false;
    }
    if (!flac && !read_stream(file.path, sig, from * frame, frames * frame, &stream)) {
      *reason = differences ? BiosignalFailure{BIOSIGNAL_DATA_TOO_LARGE, 0, ""}
                            : BiosignalFailure{BIOSIGNAL_DATA_MISSING, 0, sig.file};
      return false;
    }
    if (static_cast<long long>(stream.size()) < frames * frame) {
      reason->code = BIOSIGNAL_INCOMPLETE;
      samples->clear();
      return false;
    }
    for (long long f = from; f < from + frames; ++f) {
      for (long long k = 0; k < spf; ++k) {
        int d = stream[static_cast<size_t>((f - from) * frame + at + k)];
        if (differences) d = level += d;
        sum = static_cast<int16_t>(sum + d);
        long long index = (f - shift) * spf + k;
        if (index < first || index >= first + count) continue;
        samples->push_back(has_invalid && d == invalid ? NAN : (d - sig.baseline) / sig.gain);
      }
    }
  }
  if (whole && sig.has_checksum && sum != static_cast<int16_t>(sig.checksum)) {
    reason->code = BIOSIGNAL_CHECKSUM;
    samples->clear();
    return false;
  }
  *rate = h.frequency * sig.spf;
  return true;
}
