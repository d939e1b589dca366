// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs in whole-program runs: the help texts shipped in lab/, the
// help viewer and the file chooser reached through the menus.
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/dialog.h"

namespace {

using namespace dialog_test;

// From the bar on "Folosire": "Iesire" / "Da".
const char ExitFromFirstMenu[] = "{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";

// The lines of a file, without their line ends.
std::vector<std::string> file_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(HelpTexts, FitTheUpperWorkAreaInPlainAscii) {
  for (const char* name : {"aplicati.hlp", "comenzi.hlp"}) {
    auto lines = file_lines(source_dir() + "/lab/" + name);
    // More than one page of 19 lines, no more than the viewer's 15 pages.
    EXPECT_GT(lines.size(), 19u) << name;
    EXPECT_LE(lines.size(), 15u * 19u) << name;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(lines[i].size(), 54u) << name << " line " << i + 1;
      for (char c : lines[i])
        EXPECT_TRUE(c >= 32 && c < 127) << name << " line " << i + 1 << " holds code " << int(c & 0xff);
    }
  }
}

TEST(HelpTexts, TheMenuShowsTheirPages) {
  struct Case {
    const char* item;  // keys from the opened "Indicatii" menu
    const char* file;
  };
  for (const Case& c : {Case{"", "aplicati.hlp"}, Case{"{Down}", "comenzi.hlp"}}) {
    ScratchDir out;
    RunOptions o;
    o.keys = std::string("x{Right}{Right}{Right}{Right}{Enter}") + c.item +
             "{Enter}{PgDn}{PgDn}{dump:" + out.file("p2.pgm") + "}{PgUp}{dump:" + out.file("p1.pgm") +
             "}{Esc}{Left}{Left}{Left}{Left}" + ExitFromFirstMenu;
    RunResult r = run_respiro(o);
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = file_lines(source_dir() + "/lab/" + c.file);
    Screen p1 = read_pgm(out.file("p1.pgm")), p2 = read_pgm(out.file("p2.pgm"));
    for (int l = 0; l < 19; ++l) {
      EXPECT_EQ(read_text(p1, 12, 27 + 10 * l + 2, 54, WHITE), lines[l]) << c.file << " line " << l + 1;
      std::string second = l + 19 < static_cast<int>(lines.size()) ? lines[l + 19] : "";
      EXPECT_EQ(read_text(p2, 12, 27 + 10 * l + 2, 54, WHITE), second) << c.file << " line " << l + 20;
    }
  }
}

TEST(HelpTexts, AMissingFileIsReportedWithoutABeep) {
  ScratchDir empty;
  RunOptions o;
  o.cwd = empty.path;
  o.keys = std::string("x{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}{Left}{Left}{Left}{Left}") +
           ExitFromFirstMenu;
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(prompt_text(r.screen, 50), "Fisierul nu se poate deschide: nu exista");
  EXPECT_EQ(r.log.find("beep"), std::string::npos) << r.log;
  // The event log keeps the system's words.
  EXPECT_NE(r.log.find("refused comenzi.hlp: No such file or directory"), std::string::npos) << r.log;
}

TEST(ChooserRuns, EscInTheChooserRunsNothing) {
  // Retea / Incarcare in a directory without networks: the chooser lists
  // only "..", Esc leaves it and no network is loaded.
  ScratchDir out, empty;
  RunOptions o;
  o.cwd = empty.path;
  o.keys =
      std::string("x{Right}{Enter}{Enter}{dump:") + out.file("open.pgm") + "}{Esc}{Left}" + ExitFromFirstMenu;
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  Screen open = read_pgm(out.file("open.pgm"));
  EXPECT_EQ(prompt_text(open, 20, 17), "Director curent :");
  int left = open.width - 1 - 153, top = open.height - 1 - 80;
  EXPECT_EQ(read_text(open, left + 15, top + 20, 15, BLACK), "..");
  EXPECT_EQ(read_text(open, left + 15, top + 30, 15, WHITE), "");
  EXPECT_EQ(prompt_text(r.screen, 7, 60), "");
  EXPECT_EQ(r.log.find("beep"), std::string::npos) << r.log;
}

TEST(ChooserRuns, PicturePathsStayWithTheStartingDirectory) {
  // Retea / Incarcare, into "sub" through the chooser, Esc there (the
  // process stays in "sub"); a picture token and the final picture with
  // relative paths still land where the program started.
  ScratchDir lab;
  ASSERT_EQ(mkdir(lab.file("sub").c_str(), 0755), 0);
  RunOptions o;
  o.cwd = lab.path;
  o.extra_args = {"--png", "end.png"};
  o.keys = std::string("x{Right}{Enter}{Enter}{Down}{Enter}{Esc}{dump:during.pgm}{Left}") + ExitFromFirstMenu;
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(read_pgm(lab.file("during.pgm")).empty());
  EXPECT_FALSE(read_file(lab.file("end.png")).empty());
  EXPECT_TRUE(read_file(lab.file("sub/during.pgm")).empty());
  EXPECT_TRUE(read_file(lab.file("sub/end.png")).empty());
}

}  // namespace
