// SPDX-License-Identifier: GPL-3.0-or-later
// What a killed run left: temporary replacements of the exact shape and
// older than the running program are removed, nothing else.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <string>

#include "platform/safe_file.h"
#include "support/run.h"

namespace {

// Sets a file's times an hour back (or, with ahead, a minute ahead).
void touch(const std::string& path, bool ahead = false) {
  timeval now;
  gettimeofday(&now, nullptr);
  timeval t[2] = {now, now};
  t[0].tv_sec = t[1].tv_sec = now.tv_sec + (ahead ? 60 : -3600);
  lutimes(path.c_str(), t);
}

TEST(StaleFiles, OnlyOldRegularFilesOfTheExactShapeAreRemoved) {
  ScratchDir dir;
  const char* removed[] = {"pacienti.lst.Ab12Cd", "pacienti.lst.000000"};
  const char* kept[] = {"pacienti.lst",         "pacienti.lst.bak", "pacienti.lst.Ab12C-",
                        "pacienti.lst.Ab12Cde", "alta.lst.Ab12Cd",  "xpacienti.lst.Ab12Cd"};
  for (const char* name : removed) write_file(dir.file(name), "old");
  for (const char* name : kept) write_file(dir.file(name), "keep");
  // Newer than the program: another run's replacement under way.
  write_file(dir.file("pacienti.lst.Nou123"), "new");
  std::filesystem::create_directory(dir.file("pacienti.lst.Dosar1"));
  std::filesystem::create_symlink(dir.file("pacienti.lst"), dir.file("pacienti.lst.Legat1"));
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) touch(e.path().string());
  touch(dir.file("pacienti.lst.Nou123"), true);
  remove_stale_files(dir.file("pacienti.lst"));
  for (const char* name : removed) EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
  for (const char* name : {"pacienti.lst.Nou123", "pacienti.lst.Dosar1", "pacienti.lst.Legat1"})
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(dir.file(name)))) << name;
}

TEST(StaleFiles, AnOldScratchFileGoesOnlyWhenAsked) {
  ScratchDir dir;
  write_file(dir.file("semnal.tmp"), std::string(100, 'x'));
  touch(dir.file("semnal.tmp"));
  remove_stale_files(dir.file("semnal.tmp"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("semnal.tmp")));
  remove_stale_files(dir.file("semnal.tmp"), true);
  EXPECT_FALSE(std::filesystem::exists(dir.file("semnal.tmp")));
  // One made by this run stays.
  write_file(dir.file("semnal.tmp"), "now");
  touch(dir.file("semnal.tmp"), true);
  remove_stale_files(dir.file("semnal.tmp"), true);
  EXPECT_TRUE(std::filesystem::exists(dir.file("semnal.tmp")));
}

}  // namespace
