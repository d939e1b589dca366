// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line converter: respiro --import FILE [--channel N] [--start S]
// --out NAME.dat|NAME.sim.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

}  // namespace
