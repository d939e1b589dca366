// SPDX-License-Identifier: GPL-3.0-or-later
// Biosignal files made to break their readers: every WFDB header read by our
// own reader (each format it knows, the ones it refuses, a data file
// missing), header numbers out of range, and spans read from the bytes that
// hold them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/biosignal.h"
#include "support/run.h"
#include "ui/messages.h"

namespace {

class HostileBiosignal : public ::testing::Test {
 protected:
  ScratchDir dir;
  BiosignalFile file;
  BiosignalFailure reason;
  // Writes r.hea (one signal in format, gain 1, baseline 0) and r.dat.
  BiosignalStatus record(const std::string& format, const std::string& data,
                         const std::string& frequency = "100",
                         const std::string& rest = "1(0)/mV 10 0 5 0 0 RESP") {
    write_file(dir.file("r.hea"), "r 1 " + frequency + "\nr.dat " + format + " " + rest + "\n");
    if (!data.empty()) write_file(dir.file("r.dat"), data);
    return biosignal_open(dir.file("r.hea"), &file, &reason);
  }
  std::vector<double> samples() {
    std::vector<double> x;
    double rate = 0;
    EXPECT_TRUE(biosignal_read(file, 0, &x, &rate, &reason)) << biosignal_failure_text(reason);
    return x;
  }
};

TEST_F(HostileBiosignal, EachWfdbFormatOfOurReaderDecodesItsSamples) {
  struct Case {
    const char* format;
    std::string bytes;
    std::vector<double> values;
  };
  // 310: three 10-bit samples in two words (bits 1-10 of each, the third's
  // halves in bits 11-15): 5, -3 and 300 = 01001 01100.
  unsigned w0 = (5u << 1) | (0x0Cu << 11), w1 = ((1024u - 3) << 1) | (0x09u << 11);
  // 311: three 10-bit samples in bits 0-9, 10-19, 20-29 of a word: 5, -3, 300.
  unsigned w = 5u | ((1024u - 3) << 10) | (300u << 20);
  std::vector<Case> cases = {
      {"80", std::string("\x85\x7d\x80\x00", 4), {5, -3, 0, NAN}},
      {"8", std::string("\x01\xfe\x05", 3), {6, 4, 9}},  // differences from the initial value 5
      {"16", std::string("\x05\x00\xfd\xff", 4), {5, -3}},
      {"61", std::string("\x00\x05\xff\xfd", 4), {5, -3}},
      {"160", std::string("\x05\x80\xfd\x7f", 4), {5, -3}},
      {"310",
       std::string{static_cast<char>(w0 & 0xFF), static_cast<char>(w0 >> 8), static_cast<char>(w1 & 0xFF),
                   static_cast<char>(w1 >> 8)},
       {5, -3, 300}},
      {"311",
       std::string{static_cast<char>(w & 0xFF), static_cast<char>((w >> 8) & 0xFF),
                   static_cast<char>((w >> 16) & 0xFF), static_cast<char>(w >> 24)},
       {5, -3, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ASSERT_EQ(record(c.format, c.bytes), BIOSIGNAL_OK) << biosignal_failure_text(reason);
    ASSERT_EQ(file.channels[0].samples, static_cast<long long>(c.values.size()));
    std::vector<double> x = samples();
    ASSERT_EQ(x.size(), c.values.size());
    for (size_t i = 0; i < x.size(); ++i) {
      if (std::isnan(c.values[i])) EXPECT_TRUE(std::isnan(x[i])) << i;
      else EXPECT_EQ(x[i], c.values[i]) << i;
    }
  }
}

TEST_F(HostileBiosignal, WfdbRecordsOurReaderCannotReadAreRefusedWithTheReason) {
  EXPECT_EQ(record("80", ""), BIOSIGNAL_DAMAGED);
  EXPECT_EQ(biosignal_failure_text(reason), "Fisierul de date lipseste: r.dat");
  EXPECT_EQ(record("999", "abcd"), BIOSIGNAL_DAMAGED);
  EXPECT_EQ(biosignal_failure_text(reason), "Format WFDB neacceptat: 999");
  // FLAC (format 516) is read through libFLAC: a stream cut after its mark is damaged.
  EXPECT_EQ(record("516", "fLaC"), BIOSIGNAL_DAMAGED);
  EXPECT_EQ(biosignal_failure_text(reason), "Fisier deteriorat: date FLAC gresite");
}

TEST_F(HostileBiosignal, OutOfRangeHeaderNumbersAreRefusedBeforeAnyArithmetic) {
  for (const char* f : {"1e12", "1e308", "inf", "nan", "-5"}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(record("16", std::string(8, '\1'), f), BIOSIGNAL_DAMAGED);
    EXPECT_EQ(biosignal_failure_text(reason),
              "Fisier deteriorat: frecventa de esantionare in afara domeniului");
  }
  EXPECT_EQ(record("16", std::string(8, '\1'), "100 99999999999999999"), BIOSIGNAL_DAMAGED);
  EXPECT_EQ(biosignal_failure_text(reason), "Fisier deteriorat: numar de esantioane in afara domeniului");
  EXPECT_EQ(record("16", std::string(8, '\1'), "100", "inf/mV"), BIOSIGNAL_DAMAGED);
  EXPECT_EQ(record("16x100000", std::string(8, '\1')), BIOSIGNAL_DAMAGED);
  // A channel as listed, out of range: refused by the read as well.
  BiosignalChannel c{"x", "mV", 1e9, 10};
  EXPECT_FALSE(biosignal_channel_sound(c, &reason));
  c = {"x", "mV", 100, BIOSIGNAL_MAX_SAMPLES + 1};
  EXPECT_FALSE(biosignal_channel_sound(c, &reason));
  c = {"x", "mV", 1e-5, 1LL << 30};
  EXPECT_FALSE(biosignal_channel_sound(c, &reason));
  EXPECT_EQ(biosignal_failure_text(reason), "Fisier deteriorat: durata in afara domeniului");
}

TEST_F(HostileBiosignal, ASpanIsReadFromTheBytesThatHoldItAndCutAtTheEnd) {
  // Format 212 of 9 samples (odd: the last group half used) 0..8.
  std::string bytes;
  for (int i = 0; i < 10; i += 2) {
    int a = i, b = i + 1 < 9 ? i + 1 : 0;
    bytes += static_cast<char>(a & 0xFF);
    bytes += static_cast<char>(((a >> 8) & 0x0F) | ((b >> 4) & 0xF0));
    bytes += static_cast<char>(b & 0xFF);
  }
  write_file(dir.file("r.hea"), "r 1 100 9\nr.dat 212 1(0)/mV 12 0 0 0 0 RESP\n");
  write_file(dir.file("r.dat"), bytes);
  ASSERT_EQ(biosignal_open(dir.file("r.hea"), &file, &reason), BIOSIGNAL_OK)
      << biosignal_failure_text(reason);
  std::vector<double> x;
  double rate = 0;
  ASSERT_TRUE(biosignal_read_span(file, 0, 3, 4, &x, &rate, &reason)) << biosignal_failure_text(reason);
  EXPECT_EQ(x, (std::vector<double>{3, 4, 5, 6}));
  ASSERT_TRUE(biosignal_read_span(file, 0, 7, 100, &x, &rate, &reason)) << biosignal_failure_text(reason);
  EXPECT_EQ(x, (std::vector<double>{7, 8}));
  EXPECT_EQ(rate, 100);
}

}  // namespace
