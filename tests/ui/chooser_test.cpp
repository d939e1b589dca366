// SPDX-License-Identifier: GPL-3.0-or-later
// The file chooser, run in the test program on scratch directories: the
// rows it shows (read back through the font), the scrolling, directories,
// Tab, save mode and where the process is left.
#include "ui/chooser.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/script.h"
#include "support/dialog.h"

namespace {

using namespace dialog_test;

// What the list panel showed: five rows and the highlighted one.
struct Rows {
  std::vector<std::string> names;
  // Stays -1 when none of the five probes finds a white box.
  int highlighted = -1;
};

// Reads the five rows of the list panel from a screen.
Rows panel_rows(const Screen& s) {
  // The panel is placed from the bottom right corner of the screen: at 640 by 480 its left is 486
  // and its top 399, so row 0 is probed at (497, 423) and its text read from (501, 419).
  int left = s.width - 1 - 153, top = s.height - 1 - 80;
  Rows rows;
  for (int r = 0; r < 5; ++r) {
    // An inverted row turns the box (colour 0) white and the white names black.
    bool lit = s.at(left + 11, top + 24 + 10 * r) == WHITE;
    if (lit) rows.highlighted = r;
    rows.names.push_back(read_text(s, left + 15, top + 20 + 10 * r, 15, lit ? BLACK : WHITE));
  }
  return rows;
}

// Makes a directory and files in it.
void make_dir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }
void touch(const std::string& path) { write_file(path, "x"); }

// Makes "lab" in the scratch directory with the subdirectories and files; returns its path.
std::string made_lab(const ScratchDir& scratch, const std::vector<std::string>& dirs,
                     const std::vector<std::string>& files) {
  std::string path = scratch.file("lab");
  make_dir(path);
  // Directories come before files and in the order given, because mkdir makes one level at a time:
  // a nested "x/y" needs "x" ahead of it in dirs.
  for (const auto& d : dirs) make_dir(path + "/" + d);
  for (const auto& f : files) touch(path + "/" + f);
  return path;
}

// A scratch directory "lab" holding the given subdirectories and files; the
// process is moved into it.
struct ChooserDir {
  // The order of these members matters: they are initialised from top to bottom, so scratch exists
  // before made_lab uses it and path before in does; in is destroyed first, ahead of the directory
  // it stands in.
  ScratchDir scratch;
  std::string path;
  InDirectory in;
  ChooserDir(const std::vector<std::string>& dirs, const std::vector<std::string>& files)
      : path(made_lab(scratch, dirs, files)), in(path) {
    EXPECT_TRUE(in.entered);
    start_dialog_screen();
  }
  // Dumps land beside "lab", not in it, so they add no row to the list under test.
  std::string dump(const std::string& name) const { return scratch.file(name + ".pgm"); }
};

// The ten matching files of the scrolling case.
std::vector<std::string> ten_files() {
  std::vector<std::string> f;
  for (int i = 1; i <= 10; ++i)
    f.push_back("F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".RET");
  return f;
}

TEST(Chooser, ScrollsDownByTheSearchAndUpBySearchingAgain) {
  ChooserDir d({"A", "B"}, ten_files());
  struct Step {
    const char* keys;
    std::vector<std::string> rows;
    int highlighted;
  };
  // The list has 13 entries, "..", A, B and ten files, seen through five rows. From the window
  // that starts at A, seven more Downs bring F06 to F10 into view, so the eighth in that step, and
  // the Down after it, change nothing.
  const std::vector<Step> steps = {
      {"", {"..", "A", "B", "F01.RET", "F02.RET"}, 0},
      {"{Down}{Down}{Down}{Down}", {"..", "A", "B", "F01.RET", "F02.RET"}, 4},
      {"{Down}{Down}{Down}", {"F01.RET", "F02.RET", "F03.RET", "F04.RET", "F05.RET"}, 4},
      {"{Up}{Up}{Up}{Up}", {"F01.RET", "F02.RET", "F03.RET", "F04.RET", "F05.RET"}, 0},
      {"{Up}", {"B", "F01.RET", "F02.RET", "F03.RET", "F04.RET"}, 0},
      {"{Up}", {"A", "B", "F01.RET", "F02.RET", "F03.RET"}, 0},
      {"{Up}", {"..", "A", "B", "F01.RET", "F02.RET"}, 0},
      {"{Up}", {"..", "A", "B", "F01.RET", "F02.RET"}, 0},
      // After scrolling back the search goes on where the window ends.
      {"{Down}{Down}{Down}{Down}{Down}", {"A", "B", "F01.RET", "F02.RET", "F03.RET"}, 4},
      {"{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}",
       {"F06.RET", "F07.RET", "F08.RET", "F09.RET", "F10.RET"},
       4},
      {"{Down}", {"F06.RET", "F07.RET", "F08.RET", "F09.RET", "F10.RET"}, 4},
  };
  std::string keys;
  // One script holds the steps with a dump behind each, because choose_file runs until Esc and the
  // screens can only be looked at afterwards.
  for (size_t i = 0; i < steps.size(); ++i)
    keys += std::string(steps[i].keys) + "{dump:" + d.dump(std::to_string(i)) + "}";
  install_keys(keys + "{Esc}");
  Screen before = screen_now();
  unsigned char existing = 0;
  EXPECT_EQ(choose_file("*.ret", CHOOSE_OPEN, &existing), 27);
  for (size_t i = 0; i < steps.size(); ++i) {
    Rows rows = panel_rows(read_pgm(d.dump(std::to_string(i))));
    EXPECT_EQ(rows.names, steps[i].rows) << "after step " << i << ": " << steps[i].keys;
    EXPECT_EQ(rows.highlighted, steps[i].highlighted) << "after step " << i;
  }
  Screen first = read_pgm(d.dump("0"));
  EXPECT_EQ(prompt_text(first, 20, 17), "Director curent :");
  EXPECT_EQ(prompt_text(first, 200, 35), app_state.current_dir.substr(0, 35));
  // Esc puts the screen under the panel back and clears the prompt line.
  EXPECT_EQ(screen_now().pixels, before.pixels);
  EXPECT_EQ(existing, 0);
}

TEST(Chooser, ListsDirectoriesWhateverTheMaskAndMatchingFilesAsStored) {
  ChooserDir d({"b", "A"}, {"NET1.RET", "DATE.LST", "c.Ret", "readme"});
  // Six Downs on five entries: four reach the last row and the other two must leave the highlight
  // there, so Enter takes NET1.RET.
  install_keys("{dump:" + d.dump("list") + "}{Down}{Down}{Down}{Down}{Down}{Down}{dump:" + d.dump("end") +
               "}{Enter}");
  unsigned char existing = 0;
  EXPECT_EQ(choose_file("*.ret", CHOOSE_OPEN, &existing), 13);
  Rows rows = panel_rows(read_pgm(d.dump("list")));
  // The mask drops DATE.LST and readme but not the directories. c.Ret ahead of NET1.RET shows an
  // order blind to case, since by character code "N" comes before "c".
  EXPECT_EQ(rows.names, (std::vector<std::string>{"..", "A", "b", "c.Ret", "NET1.RET"}));
  EXPECT_EQ(panel_rows(read_pgm(d.dump("end"))).highlighted, 4);
  EXPECT_EQ(app_state.chooser_name, "NET1.RET");
  EXPECT_EQ(app_state.chosen_path, d.path + "/NET1.RET");
  EXPECT_EQ(app_state.current_dir, d.path);
}

TEST(Chooser, FewEntriesKeepTheHighlightOnTheFilledRows) {
  ChooserDir d({}, {"ONE.DAT", "two.dat"});
  install_keys("{Down}{Down}{Down}{Down}{dump:" + d.dump("end") + "}{Enter}");
  unsigned char existing = 0;
  EXPECT_EQ(choose_file("*.dat", CHOOSE_OPEN, &existing), 13);
  Rows rows = panel_rows(read_pgm(d.dump("end")));
  EXPECT_EQ(rows.names, (std::vector<std::string>{"..", "ONE.DAT", "two.dat", "", ""}));
  EXPECT_EQ(rows.highlighted, 2);
  EXPECT_EQ(app_state.chosen_path, d.path + "/two.dat");
}

TEST(Chooser, TheRootHasNoParentRow) {
  InDirectory in_root("/");
  ASSERT_TRUE(in_root.entered);
  start_dialog_screen();
  ScratchDir out;
  install_keys("{dump:" + out.file("root.pgm") + "}{Esc}");
  unsigned char existing = 0;
  EXPECT_EQ(choose_file("*.*", CHOOSE_OPEN, &existing), 27);
  Rows rows = panel_rows(read_pgm(out.file("root.pgm")));
  EXPECT_NE(rows.names[0], "..");
  EXPECT_NE(rows.names[0], ".");
  // The root is kept as an empty string, so the directory, "/" and a name can be joined without
  // doubling the slash.
  EXPECT_EQ(app_state.current_dir, "");
}

TEST(Chooser, TabWithAMaskListsAgainAndTabWithANameEnds) {
  ChooserDir d({"A"}, {"NET1.RET", "DATE.LST"});
  install_keys("{Tab}{dump:" + d.dump("label") + "}*.*{Enter}{dump:" + d.dump("all") +
               "}{Tab}test.ret{Enter}");
  unsigned char existing = 0;
  // The result tells how the chooser ended: 9 for a name typed after Tab, 13 for a listed row
  // taken with Enter, 27 for Esc.
  EXPECT_EQ(choose_file("*.ret", CHOOSE_OPEN, &existing), 9);
  Screen all = read_pgm(d.dump("all"));
  EXPECT_EQ(panel_rows(all).names, (std::vector<std::string>{"..", "A", "DATE.LST", "NET1.RET", ""}));
  EXPECT_EQ(prompt_text(read_pgm(d.dump("label")), 20, 19), "Numele fisierului :");
  // The typed text stands after its label, which stays whole.
  EXPECT_EQ(prompt_text(all, 177, 13), "*.*");
  EXPECT_EQ(prompt_text(all, 20, 19), "Numele fisierului :");
  // A typed name is taken without any test: this file does not exist.
  EXPECT_EQ(app_state.chosen_path, d.path + "/test.ret");
  EXPECT_EQ(app_state.chooser_name, "test.ret");
  EXPECT_EQ(existing, 0);
}

TEST(Chooser, EscInTheTypedNameCancelsTheChooser) {
  ChooserDir d({}, {"NET1.RET"});
  app_state.chosen_path = "before";
  app_state.chooser_name = "kept.ret";
  install_keys("{Tab}other{Esc}");
  unsigned char existing = 0;
  EXPECT_EQ(choose_file("*.ret", CHOOSE_SAVE, &existing), CHOSEN_CANCELLED);
  // The single Esc has been read, and it closed the name editor and the chooser together.
  EXPECT_FALSE(script_kbhit());
  EXPECT_EQ(app_state.chosen_path, "before");
  EXPECT_EQ(app_state.chooser_name, "kept.ret");
  EXPECT_EQ(existing, 0);
}

TEST(Chooser, ATypedMaskIsCaseBlindAndLastsForThisOpeningOnly) {
  ChooserDir d({}, {"NET1.RET", "DATE.LST", "data.lst"});
  install_keys("{Tab}D*{Enter}{dump:" + d.dump("typed") + "}{Esc}{dump:" + d.dump("again") + "}{Esc}");
  unsigned char existing = 0;
  EXPECT_EQ(choose_file("*.ret", CHOOSE_OPEN, &existing), 27);
  EXPECT_EQ(panel_rows(read_pgm(d.dump("typed"))).names,
            (std::vector<std::string>{"..", "data.lst", "DATE.LST", "", ""}));
  EXPECT_EQ(choose_file("*.ret", CHOOSE_OPEN, &existing), 27);
  EXPECT_EQ(panel_rows(read_pgm(d.dump("again"))).names,
            (std::vector<std::string>{"..", "NET1.RET", "", "", ""}));
}

TEST(Chooser, SaveModeAsksBeforeTakingAListedName) {
  // The answer goes to the question about NET1.RET; then holds the keys that bring a refused
  // chooser to an end.
  struct Case {
    const char* answer;
    const char* then;
    char result;
    unsigned char existing;
    const char* name;
    bool refused;
  };
  // Esc at the question refuses like "n": the highlight stays on row 1, so one Down and Enter
  // reach NET2.RET, which is asked about in turn and taken with "d". There is no nou.ret yet, so
  // that name is taken with existing at 0 and no question.
  const Case cases[] = {
      {"d", "", 13, 1, "NET1.RET", false},
      {"D", "", 13, 1, "NET1.RET", false},
      {"n", "{Tab}nou.ret{Enter}", 9, 0, "nou.ret", true},
      {"{Esc}", "{Down}{Enter}d", 13, 1, "NET2.RET", true},
  };
  for (const Case& c : cases) {
    ChooserDir d({}, {"NET1.RET", "NET2.RET"});
    install_keys("{Down}{Enter}{dump:" + d.dump("asked") + "}" + c.answer + "{dump:" + d.dump("after") + "}" +
                 c.then);
    unsigned char existing = 0;
    EXPECT_EQ(choose_file("*.ret", CHOOSE_SAVE, &existing), c.result) << c.answer;
    EXPECT_EQ(existing, c.existing) << c.answer;
    EXPECT_EQ(app_state.chooser_name, c.name) << c.answer;
    EXPECT_EQ(app_state.chosen_path, d.path + "/" + c.name) << c.answer;
    EXPECT_EQ(prompt_text(read_pgm(d.dump("asked")), 10, 56),
              "Fisier existent !!! Doriti salvare cu acest nume ? (d/n)");
    // An accepted answer ends the call, so the "after" screen is looked at for the refusals alone.
    if (c.refused) {
      // Refused: the current directory is shown again and the list goes on.
      Screen after = read_pgm(d.dump("after"));
      EXPECT_EQ(prompt_text(after, 20, 17), "Director curent :") << c.answer;
      EXPECT_EQ(prompt_text(after, 200, 35), d.path.substr(0, 35)) << c.answer;
      EXPECT_EQ(panel_rows(after).highlighted, 1) << c.answer;
    }
  }
}

TEST(Chooser, ATypedNameOfAFileThereAsksAsAListedOneDoes) {
  struct Case {
    const char* typed;
    const char* answer;
    const char* then;
    char result;
    unsigned char existing;
    const char* name;
  };
  // The last two refuse. With Esc the call ends at 27; with a second Tab, "alta" becomes alta.ret,
  // which is not there and so is taken without a question.
  const Case cases[] = {
      {"retea.ret", "d", "", 9, 1, "retea.ret"},
      {"retea", "D", "", 9, 1, "retea.ret"},  // the extension added names the file there
      {"retea.ret", "n", "{Esc}", 27, 0, "retea.ret"},
      {"retea.ret", "n", "{Tab}alta{Enter}", 9, 0, "alta.ret"},
  };
  for (const Case& c : cases) {
    ChooserDir d({}, {"retea.ret"});
    std::string before = read_file(d.path + "/retea.ret");
    app_state.chosen_path = "before";
    install_keys(std::string("{Tab}") + c.typed + "{Enter}{dump:" + d.dump("asked") + "}" + c.answer +
                 "{dump:" + d.dump("after") + "}" + c.then);
    unsigned char existing = 0;
    EXPECT_EQ(choose_file("*.ret", CHOOSE_SAVE, &existing), c.result) << c.typed << c.answer;
    EXPECT_FALSE(script_kbhit()) << c.typed << c.answer;
    EXPECT_EQ(existing, c.existing) << c.typed << c.answer;
    EXPECT_EQ(app_state.chooser_name, c.name) << c.typed << c.answer;
    // In the third case chooser_name already holds the refused retea.ret, while chosen_path
    // changes only for a name that was taken.
    if (c.result == 9) EXPECT_EQ(app_state.chosen_path, d.path + "/" + c.name) << c.typed << c.answer;
    else EXPECT_EQ(app_state.chosen_path, "before") << c.typed << c.answer;
    EXPECT_EQ(prompt_text(read_pgm(d.dump("asked")), 10, 56),
              "Fisier existent !!! Doriti salvare cu acest nume ? (d/n)");
    if (c.existing == 0) {
      // Refused: the current directory is shown again and the list goes on.
      EXPECT_EQ(prompt_text(read_pgm(d.dump("after")), 20, 17), "Director curent :") << c.typed;
    }
    EXPECT_EQ(read_file(d.path + "/retea.ret"), before);
  }
}

TEST(Chooser, ATypedNameToSaveGetsTheChoosersExtension) {
  struct Case {
    const char* mask;
    int mode;
    const char* typed;
    const char* name;
  };
  // The extension comes from the mask, and only for a name typed without one in save mode: net1
  // under "*.ret" becomes net1.ret, net1.bak stays, open mode adds nothing, and "*.*" has no
  // extension to give.
  const Case cases[] = {
      {"*.ret", CHOOSE_SAVE, "net1", "net1.ret"},   {"*.lst", CHOOSE_SAVE, "grupa1", "grupa1.lst"},
      {"*.csv", CHOOSE_SAVE, "proba", "proba.csv"}, {"*.ret", CHOOSE_SAVE, "net1.bak", "net1.bak"},
      {"*.ret", CHOOSE_OPEN, "net1", "net1"},       {"*.*", CHOOSE_SAVE, "net1", "net1"},
      {"*.ret", CHOOSE_SAVE, "A", "A.ret"},  // a directory A beside it: a file A.ret is not there
  };
  for (const Case& c : cases) {
    ChooserDir d({"A"}, {});
    install_keys(std::string("{Tab}") + c.typed + "{Enter}");
    unsigned char existing = 0;
    EXPECT_EQ(choose_file(c.mask, c.mode, &existing), 9) << c.mask << " " << c.typed;
    EXPECT_FALSE(script_kbhit()) << c.mask << " " << c.typed;
    EXPECT_EQ(app_state.chooser_name, c.name) << c.mask << " " << c.typed;
    EXPECT_EQ(app_state.chosen_path, d.path + "/" + c.name) << c.mask << " " << c.typed;
    EXPECT_EQ(existing, 0);
  }
}

TEST(Chooser, OpenModeTakesAListedNameWithoutAsking) {
  ChooserDir d({}, {"NET1.RET"});
  install_keys("{Down}{Enter}");
  unsigned char existing = 0;
  EXPECT_EQ(choose_file("*.ret", CHOOSE_OPEN, &existing), 13);
  // existing stays 0 although the file is there: it reports a name accepted at the save question,
  // not a plain test for the file.
  EXPECT_EQ(existing, 0);
  EXPECT_EQ(app_state.chosen_path, d.path + "/NET1.RET");
}

// The directory line as the chooser draws it: a path longer than its 35
// cells shows its end behind "...".
std::string directory_line(const std::string& path) {
  // Up to 35 characters the path is whole; one of 36 loses its first four, leaving "..." and 32
  // characters, 35 in all.
  return path.size() <= 35 ? path : "..." + path.substr(path.size() - 32);
}

TEST(Chooser, EscAfterEnteringADirectoryGoesBackWhereItOpened) {
  ChooserDir d({"A", "B"}, {});
  touch(d.path + "/A/IN_A.RET");
  // Esc in the list, and Esc in the typed name after a move.
  for (const char* keys : {"{Down}{Enter}{dump:inside}{Esc}", "{Down}{Enter}{dump:inside}{Tab}x{Esc}"}) {
    std::string script = keys;
    script.replace(script.find("inside"), 6, d.dump("inside"));
    install_keys(script);
    unsigned char existing = 0;
    EXPECT_EQ(choose_file("*.ret", CHOOSE_OPEN, &existing), 27);
    // The process and app_state.current_dir each hold a directory, and both must be back. The
    // second script also starts from here, in the same ChooserDir, so it relies on the first
    // having returned.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), d.path) << keys;
    EXPECT_EQ(app_state.current_dir, d.path) << keys;
    Screen inside = read_pgm(d.dump("inside"));
    EXPECT_EQ(panel_rows(inside).names, (std::vector<std::string>{"..", "IN_A.RET", "", "", ""}));
    EXPECT_EQ(panel_rows(inside).highlighted, 0);
    EXPECT_EQ(prompt_text(inside, 200, 35), directory_line(d.path + "/A"));
  }
}

TEST(Chooser, ALongDirectoryShowsItsEnd) {
  const std::string deep = "a_directory_of_the_breathing_lab/with_one_more_level";
  ChooserDir d({"a_directory_of_the_breathing_lab", deep}, {});
  // chdir moves the process alone, so build_current_dir follows to bring app_state.current_dir in
  // line before the chooser opens.
  ASSERT_EQ(chdir(deep.c_str()), 0);
  build_current_dir();
  std::string here = d.path + "/" + deep;
  // With a path of 35 characters or fewer the dots would not appear and the checks below would not
  // test the shortening.
  ASSERT_GT(here.size(), 35u);
  // On opening, after a move up with "..", and back after Esc.
  install_keys("{dump:" + d.dump("open") + "}{Enter}{dump:" + d.dump("up") + "}{Esc}");
  unsigned char existing = 0;
  EXPECT_EQ(choose_file("*.ret", CHOOSE_OPEN, &existing), 27);
  // The last 32 characters are the 20 of "/with_one_more_level" and the 12 before them, so the
  // line reads "...reathing_lab/with_one_more_level".
  std::string shown = prompt_text(read_pgm(d.dump("open")), 200, 35);
  EXPECT_EQ(shown, "..." + here.substr(here.size() - 32));
  EXPECT_EQ(shown.substr(shown.size() - 20), "/with_one_more_level");
  std::string up = here.substr(0, here.rfind('/'));
  EXPECT_EQ(prompt_text(read_pgm(d.dump("up")), 200, 35), directory_line(up));
  EXPECT_EQ(app_state.current_dir, here);
  // The label stays where it was.
  EXPECT_EQ(prompt_text(read_pgm(d.dump("open")), 20, 17), "Director curent :");
}

// The screen point of a row of the list panel (480 lines).
std::string row_point(int row) {
  // Row 0 gives "526,422" and row 3 "526,452", a point inside the text line that panel_rows reads
  // for that row. The size is fixed here at 640 by 480, while panel_rows takes it from the screen.
  return std::to_string(639 - 153 + 40) + "," + std::to_string(479 - 80 + 23 + 10 * row);
}

TEST(Chooser, AClickHighlightsARowAndADoubleClickOpensIt) {
  ChooserDir d({"A"}, {"F1.RET", "F2.RET"});
  touch(d.path + "/A/IN_A.RET");
  // Rows: "..", "A", "F1.RET", "F2.RET". A click on F2, on the empty fifth
  // row and outside the list change nothing but the highlight.
  install_keys("{click:" + row_point(3) + "}{dump:" + d.dump("f2") + "}{click:" + row_point(4) + "}{click:100,100}" +
               "{dump:" + d.dump("still") + "}{dclick:" + row_point(1) + "}{dump:" + d.dump("in_a") + "}{dclick:" +
               row_point(1) + "}");
  unsigned char existing = 0;
  EXPECT_EQ(choose_file("*.ret", CHOOSE_OPEN, &existing), 13);
  EXPECT_FALSE(script_kbhit());
  Rows f2 = panel_rows(read_pgm(d.dump("f2")));
  EXPECT_EQ(f2.names, (std::vector<std::string>{"..", "A", "F1.RET", "F2.RET", ""}));
  EXPECT_EQ(f2.highlighted, 3);
  EXPECT_EQ(panel_rows(read_pgm(d.dump("still"))).highlighted, 3);
  // The double click on "A" entered it; the one on "IN_A.RET" picked the file.
  EXPECT_EQ(panel_rows(read_pgm(d.dump("in_a"))).names, (std::vector<std::string>{"..", "IN_A.RET", "", "", ""}));
  EXPECT_EQ(app_state.chosen_path, d.path + "/A/IN_A.RET");
}

TEST(Chooser, TheWheelScrollsAsTheArrowsAndARightClickIsEsc) {
  ChooserDir d({}, ten_files());
  // Six notches towards the user: four rows down, then two entries scroll in.
  install_keys("{wheel:-1}{wheel:-1}{wheel:-1}{wheel:-1}{wheel:-1}{wheel:-1}{dump:" + d.dump("wheel") +
               "}{wheel:1}{rclick:10,10}");
  unsigned char existing = 0;
  EXPECT_EQ(choose_file("*.ret", CHOOSE_OPEN, &existing), 27);
  // With no subdirectories the list is ".." and ten files, so six notches from entry 0 land on
  // entry 6, F06.RET, shown in the last row.
  Rows wheel = panel_rows(read_pgm(d.dump("wheel")));
  EXPECT_EQ(wheel.highlighted, 4);
  EXPECT_EQ(wheel.names[4], "F06.RET");
}

TEST(Chooser, ParentRowLeadsBackUp) {
  ChooserDir d({"A"}, {"UP.RET"});
  ASSERT_EQ(chdir("A"), 0);
  build_current_dir();
  // The highlight opens on "..", so the first Enter already climbs. In the parent's list two Downs
  // pass A and reach UP.RET.
  install_keys("{Enter}{dump:" + d.dump("up") + "}{Down}{Down}{Enter}");
  unsigned char existing = 0;
  EXPECT_EQ(choose_file("*.ret", CHOOSE_OPEN, &existing), 13);
  EXPECT_EQ(panel_rows(read_pgm(d.dump("up"))).names,
            (std::vector<std::string>{"..", "A", "UP.RET", "", ""}));
  EXPECT_EQ(app_state.chosen_path, d.path + "/UP.RET");
}

TEST(Chooser, ALongNameIsDrawnClippedButChosenWhole) {
  const std::string long_name = "a_breathing_record_of_monday.ret";
  ChooserDir d({}, {long_name});
  install_keys("{Down}{dump:" + d.dump("long") + "}{Enter}");
  unsigned char existing = 0;
  EXPECT_EQ(choose_file("*.ret", CHOOSE_OPEN, &existing), 13);
  Screen s = read_pgm(d.dump("long"));
  EXPECT_EQ(panel_rows(s).names[1], long_name.substr(0, 15));
  // Nothing of the name is drawn right of the box.
  int left = s.width - 1 - 153, top = s.height - 1 - 80;
  for (int x = left + 143; x < s.width - 1; ++x)
    for (int y = top + 30; y < top + 40; ++y) EXPECT_EQ(s.at(x, y), LIGHTGRAY) << x << "," << y;
  EXPECT_EQ(app_state.chooser_name, long_name);
  EXPECT_EQ(app_state.chosen_path, d.path + "/" + long_name);
}

TEST(Chooser, ALinkedDirectoryIsListedAndTheProcessStaysPut) {
  ChooserDir d({}, {"HERE.RET"});
  // The target lies outside "lab", so it is not listed itself, and it has a parent of its own: a
  // walk through L and back by ".." would end in "deep" instead of "lab", which the getcwd check
  // would catch.
  std::string elsewhere = d.scratch.file("deep");
  make_dir(elsewhere);
  make_dir(elsewhere + "/inner");
  ASSERT_EQ(symlink((elsewhere + "/inner").c_str(), (d.path + "/L").c_str()), 0);
  install_keys("{dump:" + d.dump("list") + "}{Down}{Down}{Enter}");
  unsigned char existing = 0;
  EXPECT_EQ(choose_file("*.ret", CHOOSE_OPEN, &existing), 13);
  // L stands before HERE.RET although H sorts before L: directories come first, and a link to one
  // counts as a directory.
  EXPECT_EQ(panel_rows(read_pgm(d.dump("list"))).names,
            (std::vector<std::string>{"..", "L", "HERE.RET", "", ""}));
  EXPECT_EQ(app_state.chosen_path, d.path + "/HERE.RET");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), d.path);
}

TEST(Chooser, ADirectoryThatCannotBeEnteredIsNotListed) {
  ChooserDir d({"LOCKED", "OPEN"}, {"X.RET"});
  ASSERT_EQ(chmod((d.path + "/LOCKED").c_str(), 0), 0);
  // Root enters every directory: the chooser runs in a child as "nobody".
  ASSERT_EQ(chmod(d.scratch.path.c_str(), 0755), 0);
  // The other user must be able to pass through the scratch directory and "lab", or LOCKED would
  // not be the one thing shut to it.
  ASSERT_EQ(chmod(d.path.c_str(), 0755), 0);
  std::string shots = d.scratch.file("shots");
  make_dir(shots);
  // The child writes the dump under its own user, so this directory is open to everyone; it lies
  // beside "lab" and stays out of the list.
  ASSERT_EQ(chmod(shots.c_str(), 0777), 0);
  // The script is installed before the fork, so the child inherits it.
  install_keys("{dump:" + shots + "/list.pgm}{Esc}");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, because a process that has given up root may no longer change it. 77
    // tells the parent that the switch failed.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
    unsigned char existing = 0;
    // _exit ends the child without running destructors or the rest of the test program, which
    // belong to the parent. The verdict travels in the exit status, since a failed check in the
    // child would not reach the parent.
    _exit(choose_file("*.ret", CHOOSE_OPEN, &existing) == 27 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Looked at before the assertion on 0, so that a failed switch of user skips the test and does
  // not fail it.
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot run the chooser as another user";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(panel_rows(read_pgm(shots + "/list.pgm")).names,
            (std::vector<std::string>{"..", "OPEN", "X.RET", "", ""}));
}

}  // namespace
