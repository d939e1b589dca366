// SPDX-License-Identifier: GPL-3.0-or-later
// Recognition and reading of standard biosignal files on the hard cases:
// WFDB records whose signals differ in rate, BDF with several rates, gaps,
// checksums, files cut short, plain signal files and arj archives.
#include "platform/biosignal.h"

#include <biosig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/biosignal_files.h"
#include "support/run.h"

namespace {

// The channel read whole; fails the test when it cannot be read.
std::vector<double> channel(const BiosignalFile& f, int c, double* rate) {
  // A failed read is reported with EXPECT, since gtest's ASSERT macros work only in functions
  // returning void. The test goes on after the failure, so callers check the vector's size before
  // comparing long runs of samples.
  std::vector<double> x;
  std::string reason;
  EXPECT_TRUE(biosignal_read(f, c, &x, rate, &reason)) << reason;
  return x;
}

// A 500-Hz ECG (4 samples a frame) beside a 125-Hz RESP, n frames.
std::vector<WfdbTestSignal> ecg_and_resp(int n) {
  // The fields in order are label, samples a frame, gain, digital zero, unit and digital values. A
  // stored value v stands for (v - zero) / gain, so RESP's 800 is (800 - 10) / 50 = 15.8.
  WfdbTestSignal ecg{"ECG", 4, 100, 0, "mV", {}}, resp{"RESP", 1, 50, 10, "NU", {}};
  for (int i = 0; i < n; ++i) {
    // The index 4 * i + k runs on across frames, and a period of 7 does not fit frames of 4, so
    // samples taken from the wrong place in a frame show up. Values stay between -1000 and -994,
    // within the 12 bits of format 212.
    for (int k = 0; k < 4; ++k) ecg.digital.push_back(-1000 + (4 * i + k) % 7);
    // The amplitude of 800 also fits 12 bits, so one set of data serves both formats.
    resp.digital.push_back(static_cast<int>(std::lround(800 * std::sin(i / 40.0))));
  }
  return {ecg, resp};
}

// Gives each test its own directory, with the file description and the reason that open() hands to
// biosignal_open. A test that opens several files looks at these members after each open, before
// the next one.
class Biosignal : public ::testing::Test {
 protected:
  ScratchDir dir;
  BiosignalFile file;
  std::string reason;
  BiosignalStatus open(const std::string& name) { return biosignal_open(dir.file(name), &file, &reason); }
};

// Each signal must come back at its own rate and with its own scaling, whichever of the two files
// the user picks.
TEST_F(Biosignal, AWfdbRecordOfTwoRatesKeepsEachSignalApart) {
  // Format 16 stores a sample in two bytes, 212 packs two 12-bit samples into three. A frame here
  // has 4 + 1 = 5 samples, an odd number, so in 212 a packed pair can hold the RESP sample of one
  // frame and the first ECG sample of the next.
  for (int format : {16, 212}) {
    std::vector<WfdbTestSignal> s = ecg_and_resp(2000);
    write_wfdb(dir.path, "rec", format, 125, s);
    for (const char* chosen : {"rec.hea", "rec.dat"}) {  // the header or the data file beside it
      ASSERT_EQ(open(chosen), BIOSIGNAL_OK) << chosen << " " << reason;
      ASSERT_EQ(file.channels.size(), 2u);
      EXPECT_EQ(file.channels[0].label, "ECG");
      EXPECT_EQ(file.channels[1].label, "RESP");
      // 125 frames a second with 4 samples each give 500 Hz.
      EXPECT_EQ(file.channels[0].rate, 500);
      EXPECT_EQ(file.channels[1].rate, 125);
      double rate = 0;
      // Both calls write the same rate variable. The declarators run from left to right, so the
      // value left for the check below is the ECG's.
      std::vector<double> resp = channel(file, 1, &rate), ecg = channel(file, 0, &rate);
      EXPECT_EQ(rate, 500);
      ASSERT_EQ(resp.size(), 2000u);
      ASSERT_EQ(ecg.size(), 8000u);
      // ASSERT ends the test at the first wrong sample, where EXPECT could print thousands of
      // failures.
      for (int i = 0; i < 2000; ++i)
        ASSERT_DOUBLE_EQ(resp[i], (s[1].digital[i] - 10) / 50.0) << format << " " << i;
      for (int i = 0; i < 8000; ++i) ASSERT_DOUBLE_EQ(ecg[i], s[0].digital[i] / 100.0) << format << " " << i;
    }
  }
}

// WFDB marks a missing sample with the lowest value of the format: -2048 is the least 12-bit
// number and -32768 the least 16-bit one. The reader must give NaN for it.
TEST_F(Biosignal, TheInvalidValueOfEachWfdbFormatIsAGap) {
  struct Case {
    int format, invalid;
  };
  for (const Case c : {Case{212, -2048}, Case{16, -32768}}) {
    std::vector<WfdbTestSignal> s = ecg_and_resp(300);
    // Taken as a plain number, -2048 would come out as (-2048 - 10) / 50 = -41.16, a false deep
    // breath in the signal.
    s[1].digital[100] = c.invalid;
    write_wfdb(dir.path, "gap", c.format, 125, s);
    ASSERT_EQ(open("gap.hea"), BIOSIGNAL_OK) << reason;
    double rate = 0;
    std::vector<double> resp = channel(file, 1, &rate);
    EXPECT_TRUE(std::isnan(resp[100])) << c.format;
    // The samples on both sides stay numbers, so the gap is one sample wide.
    EXPECT_FALSE(std::isnan(resp[99]));
    EXPECT_FALSE(std::isnan(resp[101]));
  }
}

TEST_F(Biosignal, AWfdbSkewPutsTheSamplesBackInPlace) {
  for (int format : {16, 212}) {
    // The RESP signal stored 4 frames (32 ms at 125 Hz) late, as ":4" says.
    std::vector<WfdbTestSignal> s = ecg_and_resp(2000);
    // Kept before the shift below, because it is what the reader must give back.
    std::vector<int> truth = s[1].digital;
    // Four zeros go in front and the last four true values are dropped, so the signal keeps its
    // 2000 stored samples and stored[i + 4] is truth[i].
    s[1].digital.assign(4, 0);
    s[1].digital.insert(s[1].digital.end(), truth.begin(), truth.end() - 4);
    s[1].skew = 4;
    write_wfdb(dir.path, "skew", format, 125, s);
    ASSERT_EQ(open("skew.hea"), BIOSIGNAL_OK) << reason;
    // After the first 4 stored samples are passed over, 2000 - 4 = 1996 remain. The channel list
    // must already show this length, before anything is read.
    EXPECT_EQ(file.channels[1].samples, 1996);
    double rate = 0;
    std::vector<double> resp = channel(file, 1, &rate), ecg = channel(file, 0, &rate);
    ASSERT_EQ(resp.size(), 1996u);
    // resp[0] comes from stored[4], which is truth[0]. Without the skew every value would arrive
    // four places late.
    for (int i = 0; i < 1996; ++i) ASSERT_DOUBLE_EQ(resp[i], (truth[i] - 10) / 50.0) << format << " " << i;
    ASSERT_EQ(ecg.size(), 8000u);  // an unskewed signal of the same file is left whole
  }
}

TEST_F(Biosignal, FlacCompressedWfdbRecordsAreReadThroughLibflac) {
  // Format 516 (16 bits), 508 (8) and 524 (24): a RESP and a second signal, one FLAC channel each.
  for (int format : {516, 508, 524}) {
    // The sine's peak is scale * 100, chosen to fit each width: 100 for 8 bits, 20000 for 16 and
    // 5000000 for 24, where the limit is 8388607. The larger formats thus carry values that a
    // narrower one could not hold.
    int scale = format == 508 ? 1 : format == 516 ? 200 : 50000;
    WfdbTestSignal resp{"RESP", 1, 50, 10, "NU", {}}, other{"PLETH", 1, 100, 0, "NU", {}};
    for (int i = 0; i < 3000; ++i) {
      resp.digital.push_back(static_cast<int>(std::lround(scale * 100 * std::sin(i / 40.0))) / 1);
      // Runs through -50 to 50 in a scattered order, which fits even 8 bits and looks nothing like
      // the sine, so swapped channels would be noticed.
      other.digital.push_back((i * 37) % 101 - 50);
    }
    if (format == 508)
      for (int& v : resp.digital) v = std::max(-127, std::min(127, v));
    resp.digital[100] = format == 508 ? -128 : format == 516 ? -32768 : -8388608;  // the invalid value: a gap
    write_wfdb_flac(dir.path, "flac", format, 125, {resp, other});
    ASSERT_EQ(open("flac.hea"), BIOSIGNAL_OK) << format << " " << reason;
    ASSERT_EQ(file.channels.size(), 2u);
    EXPECT_EQ(file.channels[0].label, "RESP");
    double rate = 0;
    std::vector<double> x = channel(file, 0, &rate), y = channel(file, 1, &rate);
    EXPECT_EQ(rate, 125);
    ASSERT_EQ(x.size(), 3000u);
    ASSERT_EQ(y.size(), 3000u);
    for (int i = 0; i < 3000; ++i) {
      // NaN equals nothing, itself included, so the gap needs its own check. The continue passes
      // over the second signal's sample 100 as well.
      if (i == 100) {
        EXPECT_TRUE(std::isnan(x[i]));
        continue;
      }
      ASSERT_DOUBLE_EQ(x[i], (resp.digital[i] - 10) / 50.0) << format << " " << i;
      ASSERT_DOUBLE_EQ(y[i], other.digital[i] / 100.0) << format << " " << i;
    }
  }
}

// Starts from one good record and changes its header or its data, to show at which step each fault
// is found: some at opening, others only when a channel is read.
TEST_F(Biosignal, AFlacRecordThatCannotBeHonouredIsRefusedWithItsReason) {
  WfdbTestSignal resp{"RESP", 1, 50, 10, "NU", {}};
  for (int i = 0; i < 5000; ++i) resp.digital.push_back((i * 7919) % 2000 - 1000);
  write_wfdb_flac(dir.path, "flac", 516, 125, {resp});
  // The good header is kept so that it can be put back once the x2 case is done. The later cases
  // then differ from a good record in the data file alone.
  std::string hea = read_file(dir.file("flac.hea"));
  // Two samples a frame in a FLAC file: not read.
  std::string two = hea;
  // The spaces around 516 tie the match to the format field, and 5 is the length of the text taken
  // out. Only the header changes; the FLAC file stays whole.
  two.replace(two.find(" 516 "), 5, " 516x2 ");
  write_file(dir.file("flac.hea"), two);
  // The record still opens, with the refusal coming from the read.
  ASSERT_EQ(open("flac.hea"), BIOSIGNAL_OK) << reason;
  std::vector<double> x;
  double rate = 0;
  EXPECT_FALSE(biosignal_read(file, 0, &x, &rate, &reason));
  EXPECT_EQ(reason, "Format FLAC cu mai multe esantioane pe cadru: neacceptat");
  // A FLAC stream damaged in its frames is refused when read, in its stream information when opened.
  write_file(dir.file("flac.hea"), hea);
  std::string bytes = read_file(dir.file("flac.dat"));
  // The search begins at 4 to pass the "fLaC" marker that opens the stream.
  size_t frames = bytes.find("\xFF\xF8", 4);  // the first frame's sync code, after the metadata
  ASSERT_NE(frames, std::string::npos);
  // The metadata and the first 8 bytes of the frame are kept and the rest is overwritten at the
  // same length. Opening therefore finds good stream information, and the fault is met only when
  // samples are decoded.
  write_file(dir.file("flac.dat"),
             bytes.substr(0, frames + 8) + std::string(bytes.size() - frames - 8, '\x55'));
  ASSERT_EQ(open("flac.hea"), BIOSIGNAL_OK) << reason;
  EXPECT_FALSE(biosignal_read(file, 0, &x, &rate, &reason));
  EXPECT_EQ(reason, "Fisier deteriorat: date FLAC gresite");
  // Here only the 4-byte marker survives. The stream information behind it is overwritten, so
  // opening itself must fail.
  write_file(dir.file("flac.dat"), bytes.substr(0, 4) + std::string(bytes.size() - 4, '\x55'));
  EXPECT_EQ(open("flac.hea"), BIOSIGNAL_DAMAGED);
  EXPECT_EQ(reason, "Fisier deteriorat: date FLAC gresite");
}

// A skew of 20 on 20 frames leaves 20 - 20 = 0 samples, so a skew equal to the length already
// counts as too large.
TEST_F(Biosignal, AWfdbSkewBeyondTheDataIsRefused) {
  std::vector<WfdbTestSignal> s = ecg_and_resp(20);
  s[1].skew = 20;
  write_wfdb(dir.path, "skew", 16, 125, s);
  EXPECT_EQ(open("skew.hea"), BIOSIGNAL_DAMAGED);
  EXPECT_EQ(reason, "Fisier deteriorat: decalajul semnalului depaseste datele");
}

TEST_F(Biosignal, AWfdbRecordIsCheckedAgainstItsHeader) {
  // The extra argument 1 makes the header's checksum disagree with the data. Opening still
  // succeeds, since the sum is compared when a channel is read.
  write_wfdb(dir.path, "sum", 212, 125, ecg_and_resp(300), 1);
  ASSERT_EQ(open("sum.hea"), BIOSIGNAL_OK);
  std::vector<double> x;
  double rate = 0;
  EXPECT_FALSE(biosignal_read(file, 0, &x, &rate, &reason));
  EXPECT_EQ(reason, "Fisier deteriorat: suma de control gresita");

  write_wfdb(dir.path, "cut", 16, 125, ecg_and_resp(300));
  // 300 frames of 5 two-byte samples take 3000 bytes, so 1000 bytes keep the first 100 frames. The
  // header still promises 300, and the read must fail instead of returning a shorter signal.
  std::filesystem::resize_file(dir.file("cut.dat"), 1000);
  ASSERT_EQ(open("cut.hea"), BIOSIGNAL_OK);
  EXPECT_FALSE(biosignal_read(file, 1, &x, &rate, &reason));
  EXPECT_EQ(reason, "Fisier deteriorat: date incomplete");
}

TEST_F(Biosignal, ADamagedWfdbHeaderIsRefusedWithoutReachingLibbiosig) {
  // libbiosig crashes on the first two (a signal line missing or cut short).
  write_wfdb(dir.path, "rec", 16, 125, ecg_and_resp(300));
  // Each header announces two signals at 125 frames a second, 300 frames long. The first describes
  // only one of them, the second stops after a file name, and the third has a word where the
  // format number belongs.
  const char* headers[] = {
      "rec 2 125 300\nrec.dat 16x4 100 12 0 -1000\n",
      "rec 2 125 300\nrec.dat 16x4 100 12 0 -1000 0 0 ECG\nrec.dat",
      "rec 2 125 300\nrec.dat sixteen 100\nrec.dat 16 50\n",
  };
  for (const char* h : headers) {
    write_file(dir.file("rec.hea"), h);
    // Choosing the data file leads to the same header, so both choices must give the same refusal.
    for (const char* chosen : {"rec.hea", "rec.dat"}) {
      EXPECT_EQ(open(chosen), BIOSIGNAL_DAMAGED) << chosen << ": " << h;
      EXPECT_EQ(reason, "Fisier deteriorat: antet gresit");
    }
  }
}

// Each channel must come back at its own rate and length, with no resampling to a common one.
TEST_F(Biosignal, ABdfOfFiveRatesIsReadSignalBySignal) {
  // libbiosig would convert these to their least common multiple, 51,948,000 Hz.
  std::vector<EdfTestSignal> s;
  for (int rate : {1000, 800, 500, 975, 999}) {
    EdfTestSignal e{"S" + std::to_string(rate), "uV", rate, -1000, 1000, {}};
    // Three seconds of the same curve, which depends on i / rate, so the five signals differ only
    // in how densely they sample it.
    for (int i = 0; i < 3 * rate; ++i) e.physical.push_back(500 * std::sin(i * 2.0 / rate));
    s.push_back(e);
  }
  // The last argument asks for BDF, whose samples have 24 bits, instead of EDF with 16.
  write_edf_by_hand(dir.file("five.bdf"), s, true);
  ASSERT_EQ(open("five.bdf"), BIOSIGNAL_OK) << reason;
  ASSERT_EQ(file.channels.size(), 5u);
  for (int c = 0; c < 5; ++c) {
    double rate = 0;
    std::vector<double> x = channel(file, c, &rate);
    EXPECT_EQ(rate, s[c].rate);
    ASSERT_EQ(x.size(), s[c].physical.size());
    // The range of 2000 uV over 24 bits gives steps of about 0.00012, well under the tolerance.
    // With 16 bits a step would be about 0.03, and the check would fail.
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], s[c].physical[i], 0.001) << c << " " << i;
  }
}

// A held file must be only a faster way to the same answers: each span is read once on its own and
// once through the hold, and the two outcomes are compared in full, failures included.
TEST_F(Biosignal, ReadsThroughAHeldEdfFileAreTheReadsOfTheFileOpenedEachTime) {
  std::vector<EdfTestSignal> s;
  for (int rate : {125, 50}) {
    EdfTestSignal e{"S" + std::to_string(rate), "mV", rate, -2, 2, {}};
    // Seven seconds: 875 samples in channel 0 and 350 in channel 1.
    for (int i = 0; i < 7 * rate; ++i) e.physical.push_back(1.5 * std::sin(i * 3.0 / rate));
    s.push_back(e);
  }
  write_edf_by_hand(dir.file("two.edf"), s);
  ASSERT_EQ(open("two.edf"), BIOSIGNAL_OK) << reason;
  // Pieces in any order, across records, cut at the end, and of another channel between.
  struct Span {
    int channel;
    // Positions count samples of the span's own channel. {0, 5, 1} steps back after a read near
    // the end, {1, 340, 100} finds only 10 samples left, and channel 2 does not exist.
    long long first, count;
  } spans[] = {{0, 0, 300}, {1, 10, 200}, {0, 300, 300}, {0, 700, 500}, {0, 5, 1}, {1, 340, 100}, {2, 0, 4}};
  // One read's whole outcome, so that a refused span can be compared like a successful one.
  struct Read {
    bool ok;
    std::vector<double> x;
    double rate = 0;
    std::string reason;
  };
  std::vector<Read> each;
  for (const Span& p : spans) {
    Read r;
    r.ok = biosignal_read_span(file, p.channel, p.first, p.count, &r.x, &r.rate, &r.reason);
    each.push_back(r);
  }
  // 875 - 700 = 175 samples are left of the 500 asked for, and a short piece still counts as
  // success.
  EXPECT_TRUE(each[3].ok && each[3].x.size() == 175u);  // cut at the end
  EXPECT_FALSE(each[6].ok);                             // no such channel
  {
    // Declared in an inner block so that the hold is destroyed at its end, before the file is
    // opened again below.
    BiosignalHold hold;
    ASSERT_TRUE(biosignal_hold(file, &hold, &reason)) << reason;
    // Without a handle in the hold, the comparison would say nothing about reading through one.
    ASSERT_TRUE(hold.edf);
    for (size_t i = 0; i < std::size(spans); ++i) {
      Read r;
      const Span& p = spans[i];
      r.ok = biosignal_read_held(file, hold, p.channel, p.first, p.count, &r.x, &r.rate, &r.reason);
      EXPECT_EQ(r.ok, each[i].ok) << i;
      EXPECT_EQ(r.reason, each[i].reason) << i;
      EXPECT_EQ(r.rate, each[i].rate) << i;
      // Compared exactly, without a tolerance, because both ways read the same stored samples.
      EXPECT_EQ(r.x, each[i].x) << i;
    }
  }
  // The handle went with the hold: the file opens again.
  EXPECT_EQ(open("two.edf"), BIOSIGNAL_OK) << reason;
  // A copy of a good description with another path: its channels are still listed, so the failure
  // must come from opening the missing file.
  BiosignalFile gone = file;
  gone.path = dir.file("missing.edf");
  BiosignalHold hold;
  EXPECT_FALSE(biosignal_hold(gone, &hold, &reason));
  EXPECT_FALSE(reason.empty());
}

TEST_F(Biosignal, AnEdfFileThatCannotBeReadIsRefusedWithAReason) {
  EdfTestSignal resp{"Resp", "ml", 25, -2000, 2000, std::vector<double>(250, 100.0)};
  write_edf_by_hand(dir.file("whole.edf"), {resp});
  std::string bytes = read_file(dir.file("whole.edf"));
  // The header still announces the full length, and the last 100 bytes, or 50 samples of 16 bits,
  // are missing.
  write_file(dir.file("cut.edf"), bytes.substr(0, bytes.size() - 100));
  write_file(dir.file("header.edf"), bytes.substr(0, 600));
  for (const char* name : {"cut.edf", "header.edf"}) {
    EXPECT_EQ(open(name), BIOSIGNAL_DAMAGED) << name;
    EXPECT_FALSE(reason.empty());
  }
  // The uncut file opens, so the refusals above come from the cuts and not from how the file was
  // written.
  EXPECT_EQ(open("whole.edf"), BIOSIGNAL_OK);
}

TEST_F(Biosignal, AGdfFileIsReadThroughLibbiosig) {
  // Written through libbiosig's own writer: 100 s of a volume at 50 Hz beside an ECG.
  HDRTYPE* w = constructHDR(2, 0);
  biosig_set_filetype(w, GDF);
  biosig_set_samplerate(w, 50);
  // 100 records of 50 samples make 5000 samples a channel.
  biosig_set_number_of_samples(w, 100, 50);
  const char* labels[] = {"ECG", "Flux resp"};
  for (int c = 0; c < 2; ++c) {
    CHANNEL_TYPE* ch = biosig_get_channel(w, c);
    biosig_channel_set_label(ch, labels[c]);
    biosig_channel_set_physdimcode(ch, PhysDimCode(c ? "ml" : "mV"));
    biosig_channel_set_datatype_to_int16(ch);
    // Physical -2000 to 2000 is spread over the 16-bit range, a step of about 0.06. That is why
    // the values are compared below with a tolerance of 0.1.
    biosig_channel_set_scaling(ch, 2000, -2000, 32767, -32768);
    biosig_channel_set_samples_per_record(ch, 50);
  }
  w = sopen(dir.file("flux.gdf").c_str(), "w", w);
  ASSERT_EQ(biosig_check_error(w), 0);
  // One channel after the other: the ECG fills the first 5000 places and the volume the next 5000.
  std::vector<double> data(2 * 5000);
  for (int i = 0; i < 5000; ++i) {
    data[i] = 1.0;
    data[5000 + i] = 500 * std::sin(i / 50.0);
  }
  // The count passed and returned is in records, not samples.
  ASSERT_EQ(swrite(data.data(), 100, w), 100u);
  // The file must be closed before it is opened for reading below, and the header freed only after
  // that.
  sclose(w);
  destructHDR(w);

  ASSERT_EQ(open("flux.gdf"), BIOSIGNAL_OK) << reason;
  // Makes sure the libbiosig path is the one tested here, and not one of the other readers.
  EXPECT_EQ(file.reader, READER_BIOSIG);
  ASSERT_EQ(file.channels.size(), 2u);
  EXPECT_EQ(file.channels[1].label, "Flux resp");
  EXPECT_EQ(file.channels[1].unit, "ml");
  double rate = 0;
  std::vector<double> x = channel(file, 1, &rate);
  EXPECT_EQ(rate, 50);
  ASSERT_EQ(x.size(), 5000u);
  for (int i = 0; i < 5000; ++i) ASSERT_NEAR(x[i], 500 * std::sin(i / 50.0), 0.1) << i;
}

// Files of raw samples have no header to recognise, so they must be reported as unknown, not as
// damaged standard files. An archive has an answer of its own.
TEST_F(Biosignal, PlainSignalFilesAndArchivesAreNoStandardFiles) {
  std::string ramp(8192, '\0');
  // Keeps the low byte of i * 31. As 31 is odd, every 256 bytes run through all 256 values.
  for (int i = 0; i < 8192; ++i) ramp[i] = static_cast<char>(i * 31);
  write_file(dir.file("ramp.dat"), ramp);
  write_file(dir.file("zero.dat"), std::string(8192, '\0'));
  write_file(dir.file("short.dat"), std::string(100, 'P'));
  // libbiosig takes these for TRC and IBW files it then cannot open.
  write_file(dir.file("ibw.dat"), std::string("\x01\x00", 2) + std::string(8190, '\x80'));
  write_file(dir.file("clipped.sim"), std::string(500, '\0') + ramp + ramp);
  for (const char* name : {"ramp.dat", "zero.dat", "short.dat", "ibw.dat", "clipped.sim"})
    EXPECT_EQ(open(name), BIOSIGNAL_UNKNOWN) << name;
  // Called directly, because open() would look for the name in the scratch directory.
  EXPECT_EQ(biosignal_open(source_dir() + "/lab/demo.dat", &file, &reason), BIOSIGNAL_UNKNOWN);

  // A record's archive, made by the archiver from a signal.
  write_file(dir.file("semnal.tmp"), ramp);
  // Running inside the directory stores the bare file name. The archive is named .dat like a
  // signal file, so its name does not give it away.
  std::string cmd = "cd '" + dir.path + "' && arj a -y arhiva.dat semnal.tmp >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(open("arhiva.dat"), BIOSIGNAL_ARCHIVE);
}

}  // namespace
