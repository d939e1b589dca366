// SPDX-License-Identifier: GPL-3.0-or-later
// Outside programs: the argument list as given, no shell, stdin from
// /dev/null, the exit status, a start failure with its reason.
#include "platform/spawn.h"

#include <gtest/gtest.h>

#include "support/run.h"

namespace {

TEST(Spawn, TheArgumentListReachesTheProgramAsGiven) {
  ScratchDir dir;
  std::string out = dir.file("args");
  std::string reason;
  // The first entry fills the program-name slot; no shell reads the others.
  int status = spawn_wait("sh", {"a", "-c", "printf '%s|' \"$@\" > \"$0\"", out, "$HOME", "*"}, &reason);
  EXPECT_EQ(status, 0) << reason;
  EXPECT_EQ(read_file(out), "$HOME|*|");
  status = spawn_wait("sh", {"a", "-c", "tr '\\0' ' ' < /proc/$$/cmdline > \"$0\"", out}, &reason);
  EXPECT_EQ(status, 0) << reason;
  EXPECT_EQ(read_file(out).rfind("a -c ", 0), 0u) << read_file(out);
}

TEST(Spawn, StandardInputIsDevNull) {
  ScratchDir dir;
  std::string out = dir.file("stdin");
  std::string reason;
  EXPECT_EQ(spawn_wait("sh", {"sh", "-c", "readlink /proc/self/fd/0 > \"$0\"; cat >> \"$0\"", out}, &reason),
            0);
  EXPECT_EQ(read_file(out), "/dev/null\n");
}

TEST(Spawn, ReturnsTheExitStatus) {
  std::string reason;
  EXPECT_EQ(spawn_wait("sh", {"sh", "-c", "exit 7"}, &reason), 7);
  EXPECT_EQ(spawn_wait("sh", {"sh", "-c", "kill -9 $$"}, &reason), 128 + 9);
}

TEST(Spawn, AProgramThatCannotBeStartedGivesMinusOneAndTheReason) {
  std::string reason;
  EXPECT_EQ(spawn_wait("/nonexistent/arj", {"a", "a", "x.dat", "semnal.tmp"}, &reason), -1);
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_EQ(spawn_wait("respiro-no-such-program", {"x"}, &reason), -1);
  EXPECT_EQ(reason, "No such file or directory");
  ScratchDir dir;
  write_file(dir.file("plain"), "not a program");
  EXPECT_EQ(spawn_wait(dir.file("plain"), {"plain"}, &reason), -1);
  EXPECT_EQ(reason, "Permission denied");
}

}  // namespace
