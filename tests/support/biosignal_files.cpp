// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' own writers of WFDB records and EDF/BDF files.
#include "support/biosignal_files.h"

#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/run.h"

namespace {

// A field of an EDF header: the text left-justified in width characters.
std::string field(const std::string& text, size_t width) {
  // Cutting and padding give exactly width characters, which the EDF header relies on because its
  // fields are found by position alone. "mV" in width 8 becomes "mV" and six spaces.
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// A number as an EDF header field.
std::string number(double v, size_t width) {
  char text[32];
  // Whole numbers avoid %g, which would turn 8388607 into 8.38861e+06, and the cut to 8 characters
  // would then lose the exponent's digits.
  std::snprintf(text, sizeof text, v == std::floor(v) ? "%.0f" : "%g", v);
  return field(text, width);
}

}  // namespace

void write_wfdb(const std::string& dir, const std::string& name, int format, double fs,
                const std::vector<WfdbTestSignal>& signals, int checksum_delta) {
  // The first signal sets the frame count, and an incomplete last frame is dropped. Every other
  // signal must hold at least frames * spf samples.
  size_t frames = signals.empty() ? 0 : signals[0].digital.size() / signals[0].spf;
  // Samples go out frame by frame, each signal giving its spf samples in turn. With spf 2 for a
  // and 1 for b the order is a0 a1 b0 a2 a3 b1.
  std::vector<int> stream;
  for (size_t f = 0; f < frames; ++f)
    for (const WfdbTestSignal& s : signals)
      for (int k = 0; k < s.spf; ++k) stream.push_back(s.digital[f * s.spf + k]);
  std::string bytes;
  if (format == 16) {
    for (int v : stream) {
      bytes.push_back(static_cast<char>(v & 0xFF));
      bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
  } else {
    for (size_t i = 0; i < stream.size(); i += 2) {
      // Two 12-bit samples share three bytes: the low byte of a, a byte with the high four bits of
      // b above those of a, then the low byte of b. 0x123 and 0x456 become 23 41 56. An odd last
      // sample takes two bytes, with zeros for b.
      int a = stream[i] & 0xFFF, b = i + 1 < stream.size() ? stream[i + 1] & 0xFFF : 0;
      bytes.push_back(static_cast<char>(a & 0xFF));
      bytes.push_back(static_cast<char>(((a >> 8) & 0x0F) | ((b >> 4) & 0xF0)));
      if (i + 1 < stream.size()) bytes.push_back(static_cast<char>(b & 0xFF));
    }
  }
  write_file(dir + "/" + name + ".dat", bytes);
  std::ostringstream hea;
  hea << name << " " << signals.size() << " " << fs << " " << frames << "\n";
  for (size_t i = 0; i < signals.size(); ++i) {
    const WfdbTestSignal& s = signals[i];
    int16_t sum = 0;
    // The checksum is kept to 16 bits, so 32767 + 1 wraps to -32768.
    for (int v : s.digital) sum = static_cast<int16_t>(sum + v);
    if (i == 0) sum = static_cast<int16_t>(sum + checksum_delta);
    // The frame factor and the skew appear only when they matter: format 212 with spf 2 and skew 3
    // gives "212x2:3". The skew is only announced here, so the caller must supply samples that are
    // already shifted.
    hea << name << ".dat " << format << (s.spf > 1 ? "x" + std::to_string(s.spf) : "")
        << (s.skew > 0 ? ":" + std::to_string(s.skew) : "") << " " << s.gain << "(" << s.baseline << ")/"
        << s.unit << " 12 0 " << (s.digital.empty() ? 0 : s.digital[0]) << " " << sum << " 0 " << s.label
        << "\n";
  }
  write_file(dir + "/" + name + ".hea", hea.str());
}

void write_wfdb_flac(const std::string& dir, const std::string& name, int format, double fs,
                     const std::vector<WfdbTestSignal>& signals) {
  size_t frames = signals.empty() ? 0 : signals[0].digital.size();
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  // libFLAC accepts these settings only before init_file.
  FLAC__stream_encoder_set_channels(encoder, static_cast<unsigned>(signals.size()));
  FLAC__stream_encoder_set_bits_per_sample(encoder, static_cast<unsigned>(format - 500));
  FLAC__stream_encoder_set_sample_rate(encoder, static_cast<unsigned>(fs));
  FLAC__stream_encoder_set_compression_level(encoder, 5);
  FLAC__stream_encoder_set_total_samples_estimate(encoder, frames);
  std::string path = dir + "/" + name + ".dat";
  EXPECT_EQ(FLAC__stream_encoder_init_file(encoder, path.c_str(), nullptr, nullptr),
            FLAC__STREAM_ENCODER_INIT_STATUS_OK);
  std::vector<FLAC__int32> interleaved;
  for (size_t f = 0; f < frames; ++f)
    for (const WfdbTestSignal& s : signals) interleaved.push_back(s.digital[f]);
  // The count is samples per channel, not the length of the interleaved vector.
  EXPECT_TRUE(
      FLAC__stream_encoder_process_interleaved(encoder, interleaved.data(), static_cast<unsigned>(frames)));
  // Finishing writes out the last block and completes the stream header, so it must come before
  // the delete.
  EXPECT_TRUE(FLAC__stream_encoder_finish(encoder));
  FLAC__stream_encoder_delete(encoder);
  std::ostringstream hea;
  hea << name << " " << signals.size() << " " << fs << " " << frames << "\n";
  for (const WfdbTestSignal& s : signals) {
    int16_t sum = 0;
    for (int v : s.digital) sum = static_cast<int16_t>(sum + v);
    hea << name << ".dat " << format << " " << s.gain << "(" << s.baseline << ")/" << s.unit << " "
        << format - 500 << " 0 " << (s.digital.empty() ? 0 : s.digital[0]) << " " << sum << " 0 " << s.label
        << "\n";
  }
  write_file(dir + "/" + name + ".hea", hea.str());
}

void write_edf_by_hand(const std::string& path, const std::vector<EdfTestSignal>& signals, bool bdf) {
  const int bytes_per_sample = bdf ? 3 : 2;
  const long dig_max = bdf ? 8388607 : 32767, dig_min = bdf ? -8388608 : -32768;
  // 30 divides by both 2 and 3, so the annotations fill a whole number of samples in a record: 15
  // in EDF, 10 in BDF.
  const int annotation_bytes = 30;  // "+N\x14\x14\0" padded with zeros
  long seconds = signals.empty() ? 0 : static_cast<long>(signals[0].physical.size() / signals[0].rate);
  // The extra signal is the annotation channel, which needs its own entry in each per-signal
  // header field.
  size_t ns = signals.size() + 1;
  std::string h;
  // The literal is split because B is a hex digit and would otherwise be read as part of the \xFF
  // escape.
  h += bdf ? std::string("\xFF") + "BIOSEMI" : field("0", 8);
  h += field("X X X X", 80);
  h += field("Startdate 05-MAR-1994 X X X", 80);
  h += "05.03.94"
       "10.00.00";
  // The header takes 256 bytes for the file and 256 for each signal; two signals plus annotations
  // make 1024.
  h += number(static_cast<double>(256 * (ns + 1)), 8);
  h += field(bdf ? "BDF+C" : "EDF+C", 44);
  h += number(static_cast<double>(seconds), 8);
  h += field("1", 8);
  h += number(static_cast<double>(ns), 4);
  // The header stores one field for all signals before the next field starts, so the annotation
  // channel's value must follow each round at once.
  auto each = [&](auto text_of, size_t width) {
    for (const EdfTestSignal& s : signals) h += field(text_of(s), width);
  };
  each([](const EdfTestSignal& s) { return s.label; }, 16);
  h += field(bdf ? "BDF Annotations" : "EDF Annotations", 16);
  each([](const EdfTestSignal&) { return std::string(); }, 80);
  h += field("", 80);
  each([](const EdfTestSignal& s) { return s.unit; }, 8);
  h += field("", 8);
  for (const EdfTestSignal& s : signals) h += number(s.phys_min, 8);
  // The annotation channel measures nothing, but EDF+ still requires its physical minimum and
  // maximum to differ.
  h += number(-1, 8);
  for (const EdfTestSignal& s : signals) h += number(s.phys_max, 8);
  h += number(1, 8);
  for (size_t i = 0; i < signals.size(); ++i) h += number(static_cast<double>(dig_min), 8);
  h += number(static_cast<double>(dig_min), 8);
  for (size_t i = 0; i < signals.size(); ++i) h += number(static_cast<double>(dig_max), 8);
  h += number(static_cast<double>(dig_max), 8);
  each([](const EdfTestSignal&) { return std::string(); }, 80);
  h += field("", 80);
  for (const EdfTestSignal& s : signals) h += number(s.rate, 8);
  h += number(annotation_bytes / bytes_per_sample, 8);
  h += field("", 32 * ns);
  std::string data;
  auto put = [&](long v) {
    for (int b = 0; b < bytes_per_sample; ++b) data.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
  };
  for (long r = 0; r < seconds; ++r) {
    for (const EdfTestSignal& s : signals) {
      // Digital steps per physical unit, so phys_min and phys_max must differ. In EDF with -1000
      // to 1000 this is 65535 / 2000 = 32.7675, and 500 is stored as 16383.
      double scale = (dig_max - dig_min) / (s.phys_max - s.phys_min);
      for (int i = 0; i < s.rate; ++i) {
        double p = s.physical[static_cast<size_t>(r * s.rate + i)];
        long d = std::lround(dig_min + (p - s.phys_min) * scale);
        // Values outside the range are held at its ends, since put keeps only the low bytes and
        // would wrap them: 1001 gives 32800 and is stored as 32767.
        put(d < dig_min ? dig_min : (d > dig_max ? dig_max : d));
      }
    }
    std::string tal = "+" + std::to_string(r) + "\x14\x14";
    // The padding also supplies the zero byte that ends the time stamp. Record 12 has 5 characters
    // and 25 zeros.
    tal.resize(annotation_bytes, '\0');
    data += tal;
  }
  write_file(path, h + data);
}
