// SPDX-License-Identifier: GPL-3.0-or-later
// The lab directory a run works in: RESPIRO_LAB, else the current directory
// when it has nr.lab and is not the home, else the per-user one under
// $XDG_DATA_HOME (~/.local/share), made on first start with copies of the
// installed lab files and never written over.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/run.h"

namespace {

const char ExitKeys[] = "x{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";
const char InstalledNumber[] = "9";  // nr.lab of the installed files, unlike lab/'s

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

void make_dir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }

// An installed tree: usr/bin/respiro and usr/share/respiro/lab beside it.
struct InstalledTree {
  ScratchDir root;
  std::string program, lab;
  InstalledTree() {
    for (const char* d : {"/usr", "/usr/bin", "/usr/share", "/usr/share/respiro", "/usr/share/respiro/lab"})
      mkdir((root.path + d).c_str(), 0755);
    program = root.path + "/usr/bin/respiro";
    lab = root.path + "/usr/share/respiro/lab";
    write_file(program, read_file(RESPIRO_BIN));
    chmod(program.c_str(), 0755);
    copy_lab_files(lab);
    write_file(lab + "/nr.lab", InstalledNumber);
  }
};

// A home directory with a place to start from.
struct Home {
  ScratchDir dir;
  std::string user_lab() const { return dir.path + "/.local/share/respiro/lab"; }
};

// Runs the installed program to its end from cwd; the title screen it showed.
Screen title_of_run(const InstalledTree& tree, const std::string& cwd,
                    const std::map<std::string, std::string>& env, int* status) {
  ScratchDir shots;
  RunOptions o;
  o.program = tree.program;
  o.cwd = cwd;
  o.env = env;
  o.env.emplace("RESPIRO_LAB", "");  // unset unless the case names one
  o.keys = "{dump:" + shots.file("title.pgm") + "}" + ExitKeys;
  RunResult r = run_respiro(o);
  *status = r.status;
  EXPECT_EQ(r.status, 0) << r.err;
  return read_pgm(shots.file("title.pgm"));
}

// The title screen of a lab whose nr.lab holds number.
Screen title_with_number(const InstalledTree& tree, const std::string& number) {
  ScratchDir lab;
  copy_lab_files(lab.path);
  write_file(lab.file("nr.lab"), number);
  int status = 0;
  return title_of_run(tree, lab.path, {{"RESPIRO_LAB", lab.path}}, &status);
}

TEST(LabDirectory, EachRuleWorksInItsDirectory) {
  InstalledTree tree;
  Screen installed = title_with_number(tree, InstalledNumber), five = title_with_number(tree, "5");
  ASSERT_FALSE(installed.empty());
  ASSERT_NE(installed.pixels, five.pixels) << "the title does not show the lab number";

  struct Case {
    const char* name;
    bool cwd_is_home, cwd_has_lab, xdg, named;
    const Screen* shown;
  };
  const Case cases[] = {
      {"empty home: the per-user lab, made with the copies", true, false, false, false, &installed},
      {"a directory with nr.lab: worked in as it is", false, true, false, false, &five},
      {"a home with nr.lab still takes the per-user lab", true, true, false, false, &installed},
      {"XDG_DATA_HOME names where the per-user lab is", false, false, true, false, &installed},
      {"RESPIRO_LAB wins over a directory with nr.lab", false, true, false, true, &installed},
  };
  for (const Case& c : cases) {
    Home home;
    ScratchDir elsewhere, data;
    std::string cwd = c.cwd_is_home ? home.dir.path : elsewhere.path;
    if (c.cwd_has_lab) write_file(cwd + "/nr.lab", "5");
    std::map<std::string, std::string> env = {{"HOME", home.dir.path}, {"XDG_DATA_HOME", ""}};
    std::string expected_lab = home.user_lab();
    if (c.xdg) env["XDG_DATA_HOME"] = data.path, expected_lab = data.path + "/respiro/lab";
    if (c.named) env["RESPIRO_LAB"] = expected_lab = elsewhere.file("named/lab");
    int status = -1;
    Screen title = title_of_run(tree, cwd, env, &status);
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_EQ(title.pixels, c.shown->pixels) << c.name;
    bool made = c.shown == &installed;
    EXPECT_EQ(exists(expected_lab + "/retea.ret"), made) << c.name;
    if (made) {
      for (const char* f : {"nr.lab", "comenzi.hlp", "aplicati.hlp", "demo.sim", "demo.dat", "retea.ret"})
        EXPECT_EQ(read_file(expected_lab + "/" + f), read_file(tree.lab + "/" + f)) << c.name << ": " << f;
    }
    if (!c.xdg && !made) {
      EXPECT_FALSE(exists(home.user_lab())) << c.name;
    }
  }
}

TEST(LabDirectory, UserFilesThereAreNeverWrittenOver) {
  InstalledTree tree;
  Home home;
  std::string lab = home.user_lab();
  for (const std::string& d : {home.dir.path + "/.local", home.dir.path + "/.local/share",
                               home.dir.path + "/.local/share/respiro", lab})
    make_dir(d);
  write_file(lab + "/nr.lab", "5");
  write_file(lab + "/retea.ret", "my own network");
  int status = -1;
  Screen title = title_of_run(tree, home.dir.path, {{"HOME", home.dir.path}, {"XDG_DATA_HOME", ""}}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(title.pixels, title_with_number(tree, "5").pixels);
  EXPECT_EQ(read_file(lab + "/nr.lab"), "5");
  EXPECT_EQ(read_file(lab + "/retea.ret"), "my own network");

  // A second start of a fresh lab leaves the first start's files as the user changed them.
  std::string named = home.dir.file("second");
  title_of_run(tree, home.dir.path, {{"HOME", home.dir.path}, {"RESPIRO_LAB", named}}, &status);
  ASSERT_EQ(read_file(named + "/nr.lab"), InstalledNumber);
  write_file(named + "/nr.lab", "7");
  write_file(named + "/comenzi.hlp", "changed");
  title_of_run(tree, home.dir.path, {{"HOME", home.dir.path}, {"RESPIRO_LAB", named}}, &status);
  EXPECT_EQ(read_file(named + "/nr.lab"), "7");
  EXPECT_EQ(read_file(named + "/comenzi.hlp"), "changed");
}

TEST(LabDirectory, ALabThatCannotBeMadeEndsWithStatusOne) {
  InstalledTree tree;
  ScratchDir dir;
  write_file(dir.file("file"), "not a directory");
  RunOptions o;
  o.program = tree.program;
  o.keys = ExitKeys;
  o.env = {{"RESPIRO_LAB", dir.file("file/lab")}};
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "respiro: cannot create the lab directory " + dir.file("file/lab") + "\n");
}

}  // namespace
