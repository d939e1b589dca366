// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line converter: respiro --import FILE [--channel N] [--start S]
// --out NAME.dat|NAME.sim.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/biosignal_files.h"
#include "support/fifo.h"
#include "support/run.h"

namespace {

struct Converted {
  int status = -1;
  std::string err;
};

// Runs the program in dir with the arguments (single-quoted by the caller).
Converted convert(const ScratchDir& dir, const std::string& args) {
  // A converter that hangs is ended (status 124) rather than hanging the test.
  std::string cmd =
      "cd '" + dir.path + "' && timeout 30 '" + RESPIRO_BIN + "' " + args + " 2>err.txt >/dev/null";
  int raw = std::system(cmd.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(dir.file("err.txt"))};
}

class Convert : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string bytes = read_file(real_recording("rest.sim"));
    rest.assign(bytes.begin(), bytes.end());
    // The recording in ml at 100 Hz, beside a pulse channel.
    EdfTestSignal pulse{"Puls", "bpm", 100, 0, 200, std::vector<double>(rest.size(), 70.0)};
    EdfTestSignal ml{"Volum", "ml", 100, -2100, 2100, {}};
    for (uint8_t v : rest) ml.physical.push_back((v - 128) * 4000.0 / 255);
    write_edf_by_hand(dir.file("rest.edf"), {pulse, ml});
  }
  ScratchDir dir;
  std::vector<uint8_t> rest;
};

TEST_F(Convert, APlainSignalFileFromTheStartSecond) {
  Converted c = convert(dir, "--import rest.edf --start 50 --out fereastra.dat");
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.err, "");
  std::string out = read_file(dir.file("fereastra.dat"));
  ASSERT_EQ(out.size(), 8192u);
  for (int i = 0; i < 8192; ++i) ASSERT_LE(std::abs(static_cast<uint8_t>(out[i]) - rest[5000 + i]), 1) << i;
}

TEST_F(Convert, ASampleFileOfTheWholeChannelFromTheStartSecond) {
  Converted c = convert(dir, "--import rest.edf --channel 2 --start 100 --out tot.sim");
  ASSERT_EQ(c.status, 0) << c.err;
  std::string out = read_file(dir.file("tot.sim"));
  ASSERT_EQ(out.size(), rest.size() - 10000);
  for (size_t i = 0; i < out.size(); ++i)
    ASSERT_LE(std::abs(static_cast<uint8_t>(out[i]) - rest[10000 + i]), 1) << i;
}

TEST_F(Convert, WhatCannotBeConvertedGivesStatus2AndOneLine) {
  write_file(dir.file("semnal.tmp"), std::string(8192, 'A'));
  std::string arj = "cd '" + dir.path + "' && arj a -y arhiva.dat semnal.tmp >/dev/null 2>&1";
  ASSERT_EQ(std::system(arj.c_str()), 0);
  write_file(dir.file("simplu.dat"), std::string(8192, 'B'));
  struct Case {
    const char* args;
    const char* line;
  };
  const Case cases[] = {
      {"--import simplu.dat --out a.dat", "respiro: format necunoscut: simplu.dat\n"},
      {"--import lipsa.edf --out a.dat", "respiro: fisierul nu se poate deschide: lipsa.edf\n"},
      {"--import arhiva.dat --out a.dat", "respiro: fisierul este o arhiva arj, nu un semnal: arhiva.dat\n"},
      {"--import rest.edf --channel 3 --out a.dat", "respiro: canal inexistent: 3 (fisierul are 2 canale)\n"},
      {"--import rest.edf --start 250 --out a.dat",
       "respiro: canal prea scurt de la secunda 250 (300.0 s)\n"},
      {"--import rest.edf --out a.txt", "respiro: --out cere un nume .dat sau .sim: a.txt\n"},
      {"--import rest.edf", "respiro: lipseste --out NUME.dat sau NUME.sim\n"},
      {"--import rest.edf --channel x --out a.dat", "respiro: --channel cere un numar de la 1\n"},
      {"--import rest.edf --out a.dat --keys x", "respiro: argument necunoscut --keys\n"},
  };
  for (const Case& c : cases) {
    Converted r = convert(dir, c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.err, c.line) << c.args;
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.dat"))) << c.args;
  }
}

TEST_F(Convert, AnInputThatIsNotARegularFileIsRefusedAtOnce) {
  std::filesystem::create_directory(dir.file("dosar.edf"));
  FifoRescue fifo(dir.file("teava.edf"));
  const char* inputs[] = {"teava.edf", "dosar.edf", "/dev/zero"};
  for (const char* input : inputs) {
    Converted r = convert(dir, std::string("--import ") + input + " --out a.dat");
    EXPECT_EQ(r.status, 2) << input;
    EXPECT_EQ(r.err, std::string("respiro: nu este un fisier obisnuit: ") + input + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.dat"))) << input;
  }
  EXPECT_FALSE(fifo.rescued) << "the converter waited on the FIFO";
}

TEST_F(Convert, HelpTellsOfTheConverter) {
  std::string cmd = std::string("'") + RESPIRO_BIN + "' --help > '" + dir.file("help.txt") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_NE(read_file(dir.file("help.txt"))
                .find("\n  --import FILE [--channel N] [--start S] --out NAME.dat|NAME.sim\n"),
            std::string::npos);
}

// A plain EDF of one 16-bit signal written field by field: records of
// duration seconds holding spr samples each, a sine of period 4 s at 100 Hz
// in its first records; the rest of the file (up to records of them) is left
// sparse (reads as zeros).
void write_edf_records(const std::string& path, long long records, const char* duration, int spr,
                       long long filled_records) {
  auto field = [](const std::string& t, size_t n) { return (t + std::string(n, ' ')).substr(0, n); };
  std::string h = field("0", 8) + field("X X X X", 80) + field("Startdate X", 80) + "05.03.9410.00.00" +
                  field("512", 8) + field("", 44) + field(std::to_string(records), 8) + field(duration, 8) +
                  field("1", 4);
  h += field("Resp", 16) + field("", 80) + field("ml", 8) + field("-2000", 8) + field("2000", 8) +
       field("-32768", 8) + field("32767", 8) + field("", 80) + field(std::to_string(spr), 8) + field("", 32);
  std::string data;
  for (long long i = 0; i < filled_records * spr; ++i) {
    int16_t v = static_cast<int16_t>(std::lround(16000 * std::sin(2 * M_PI * i / 400.0)));
    data.push_back(static_cast<char>(v & 0xFF));
    data.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  write_file(path, h + data);
  std::filesystem::resize_file(path, h.size() + static_cast<size_t>(records) * spr * 2);
}

TEST_F(Convert, LongRecordsAndLargeFilesGiveABoundedResultOrARefusal) {
  // An hourly trend file (records of 3600 s, one sample each): the window is
  // made from the few samples it reaches; a day-long sample file is refused.
  write_edf_records(dir.file("ore.edf"), 100, "3600", 1, 100);
  Converted c = convert(dir, "--import ore.edf --start 7200 --out ore.dat");
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(read_file(dir.file("ore.dat")).size(), 8192u);
  c = convert(dir, "--import ore.edf --out ore.sim");
  EXPECT_EQ(c.status, 2);
  EXPECT_EQ(c.err, "respiro: canalul este mai lung de 24 h de la secunda 0\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("ore.sim")));
  // Records of 8,388,608 s (a sample in 97 days): refused before any arithmetic.
  write_edf_records(dir.file("lung.edf"), 1, "8388608", 1, 1);
  for (const char* out : {"lung.dat", "lung.sim"}) {
    c = convert(dir, std::string("--import lung.edf --out ") + out);
    EXPECT_EQ(c.status, 2) << out;
    EXPECT_EQ(c.err, "respiro: fisier deteriorat: frecventa de esantionare in afara domeniului\n") << out;
    EXPECT_FALSE(std::filesystem::exists(dir.file(out)));
  }
  // A 2 GB file (sparse here) at 100 Hz: the window is read from its bytes alone.
  write_edf_records(dir.file("mare.edf"), 10000000, "1", 100, 200);
  c = convert(dir, "--import mare.edf --start 50 --out mare.dat");
  ASSERT_EQ(c.status, 0) << c.err;
  std::string out = read_file(dir.file("mare.dat"));
  ASSERT_EQ(out.size(), 8192u);
  EXPECT_NE(out.find_first_not_of(out[0]), std::string::npos) << "the sine is there";
  // A start second whose multiplication would wrap: refused, nothing written.
  c = convert(dir, "--import mare.edf --start 92233720368547759 --out mare2.dat");
  EXPECT_EQ(c.status, 2);
  EXPECT_EQ(c.err.rfind("respiro: canal prea scurt de la secunda 92233720368547759", 0), 0u) << c.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("mare2.dat")));
  c = convert(dir, "--import mare.edf --start 92233720368547759 --out mare2.sim");
  EXPECT_EQ(c.status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir.file("mare2.sim")));
}

}  // namespace
