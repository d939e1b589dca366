// SPDX-License-Identifier: GPL-3.0-or-later
// The bench and tool programs answer --help and never take an unknown flag
// or a stray argument for a run: learning_check would train for minutes and
// write retea.ret where it stands.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/run.h"

namespace {

// The path of a program built beside build/respiro.
std::string built(const std::string& name) {
  std::string bin = RESPIRO_BIN;
  return bin.substr(0, bin.rfind('/')) + "/" + name;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Runs a program with one argument in dir; its exit status, its output in *out.
int run_in(const std::string& dir, const std::string& program, const std::string& arg, std::string* out) {
  std::string command = "cd '" + dir + "' && '" + program + "' '" + arg + "' >out.txt 2>err.txt";
  int status = std::system(command.c_str());
  *out = read_file(dir + "/out.txt") + read_file(dir + "/err.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Tools, HelpAnswersAndUnknownFlagsOrStrayArgumentsAreRefused) {
  const char* programs[] = {"learning_check",  "network_bench",       "training_bench",     "drawing_bench",
                            "breathing_bench", "script_memory_bench", "import_bench",       "make_recording",
                            "fontgen",         "make_icon",           "respiro-serial-feed"};
  for (const char* name : programs) {
    std::string program = built(name);
    if (!exists(program)) continue;  // the sanitizer build has no benchmarks
    ScratchDir dir;
    std::string out;
    EXPECT_EQ(run_in(dir.path, program, "--help", &out), 0) << name;
    EXPECT_NE(
        out.find(std::string(name).find("bench") != std::string::npos ? "--benchmark_filter" : "usage: "),
        std::string::npos)
        << name << ": " << out;
    for (const char* arg : {"--bogus", "-x"}) {
      EXPECT_EQ(run_in(dir.path, program, arg, &out), 2) << name << " " << arg;
      EXPECT_NE(out.find("--help"), std::string::npos) << name << " " << arg << ": " << out;
    }
    EXPECT_FALSE(exists(dir.file("retea.ret"))) << name << " ran";
  }
}

TEST(Tools, LearningCheckRefusesAMissingOrWrongValueAndAStrayArgument) {
  std::string program = built("learning_check");
  if (!exists(program)) GTEST_SKIP() << "no benchmarks in this build";
  ScratchDir dir;
  for (const char* args : {"--steps", "--steps 0", "--steps lots", "--alpha 2", "--seed -1", "retea.ret"}) {
    std::string command = "cd '" + dir.path + "' && '" + program + "' " + args + " >/dev/null 2>err.txt";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << args;
    std::string err = read_file(dir.file("err.txt"));
    EXPECT_NE(err.find("learning_check: "), std::string::npos) << args;
    EXPECT_NE(err.find("; try --help\n"), std::string::npos) << args << ": " << err;
  }
  EXPECT_FALSE(exists(dir.file("retea.ret")));
}

// The learning check's network after 20,000 steps of seed 3 is the file the
// generator and the update have always given (its md5 as README states it):
// the bookkeeping around the arithmetic changes no weight.
TEST(Tools, LearningCheckWritesTheSameNetwork) {
  std::string program = built("learning_check");
  if (!exists(program)) GTEST_SKIP() << "no benchmarks in this build";
  ScratchDir dir;
  std::string command = "cd '" + dir.path + "' && '" + program +
                        "' --steps 20000 --seed 3 --out check.ret >/dev/null && md5sum check.ret >md5.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(read_file(dir.file("md5.txt")).substr(0, 32), "2f4ffbb1b4f2eef71a466bb65c02b25e");
}

}  // namespace
