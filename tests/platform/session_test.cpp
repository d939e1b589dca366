// The command line of a run: each refused flag says its own reason on
// stderr, then the usage, and the run ends with status 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

struct Refusal {
  std::vector<std::string> args;
  const char* said;
};

TEST(SessionFlags, EachRefusedFlagSaysItsReasonAndEndsWithStatusTwo) {
  const Refusal cases[] = {
      {{"--scale"}, "--scale takes 1 to 8"},
      {{"--scale", "9"}, "--scale takes 1 to 8"},
      {{"--mode", "cga"}, "--mode takes vga or ega"},
      {{"--keys"}, "--keys needs a script"},
      {{"--keys-file"}, "--keys-file needs a file"},
      {{"--keys-file", "missing.keys"}, "cannot read key file missing.keys"},
      {{"--dump"}, "--dump needs a file"},
      {{"--png"}, "--png needs a file"},
      {{"--log"}, "--log needs a file"},
      {{"--log", "no-such-dir/events.log"}, "cannot write log file "},
      {{"--seed", "12x"}, "--seed needs a number"},
      {{"--seed", "4294967296"}, "--seed needs a number"},
      {{"--date", "2023-02-29"}, "--date takes YYYY-MM-DD"},
      {{"--time", "24:00:00"}, "--time takes HH:MM:SS"},
      {{"--bogus"}, "unknown argument --bogus"},
      {{"--keys", "{Nope}"}, "malformed key script: unknown token {Nope} at position 0"},
  };
  for (const Refusal& c : cases) {
    RunOptions o;
    o.keys = "{Esc}";
    o.extra_args = c.args;
    RunResult r = run_respiro(o);
    std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_EQ(first.rfind(std::string("respiro: ") + c.said, 0), 0u) << first;
  }
}

TEST(SessionFlags, TokenAndEndPicturesAndTheLogOfAFinishedRunAreWritten) {
  ScratchDir dir;
  RunOptions o;
  o.keys = "{dump:early.pgm}x{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";
  o.extra_args = {"--png", "end.png", "--log", "own.log"};
  o.cwd = dir.path;
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* name : {"early.pgm", "end.png", "own.log"}) {
    FILE* f = std::fopen(dir.file(name).c_str(), "rb");
    EXPECT_NE(f, nullptr) << name;
    if (f) std::fclose(f);
  }
}

}  // namespace
