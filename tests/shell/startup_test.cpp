// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the title screen, the main screen and the exit, through scripted runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "support/run.h"
#include "support/screen.h"

namespace {

// Leaves the title screen and confirms "Iesire"/"Da".
const char ExitKeys[] = "x{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";

// ---- exit statuses ----

TEST(Startup, ExitConfirmedEndsWithStatusZero) {
  RunOptions o;
  o.keys = ExitKeys;
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.screen.empty());
  EXPECT_EQ(r.screen.height, 480);
}

TEST(Startup, ScriptExhaustedEndsWithStatusThree) {
  RunOptions o;
  o.keys = "x";
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("script exhausted"), std::string::npos);
  EXPECT_FALSE(r.screen.empty());
}

TEST(Startup, ScriptExhaustedOnTheTitleScreenEndsWithStatusThree) {
  RunOptions o;
  o.keys = "";
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("script exhausted"), std::string::npos);
  ASSERT_FALSE(r.screen.empty());
  EXPECT_EQ(r.screen.at(0, 0), 0);  // still the title screen
}

TEST(Startup, NoDisplayTakesTheGraphicsFailurePath) {
  RunOptions o;
  o.headless = false;
  o.keys = "x";  // the key that "Orice pentru a iesi:" waits for
  o.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  for (bool window : {false, true}) {
    o.extra_args = window ? std::vector<std::string>{"--window"} : std::vector<std::string>{};
    RunResult r = run_respiro(o);
    EXPECT_EQ(r.status, 1);
    // One line in the program's words, saying how to get a display, then the key.
    EXPECT_EQ(r.out,
              "Eroare Grafica : nu exista ecran grafic (DISPLAY nu e setat); pe un desktop porniti cu "
              "--window, altfel sub Xvfb: xvfb-run -a respiro --window\nOrice pentru a iesi:")
        << r.out;
    EXPECT_EQ(r.err, "") << "nothing else is said on the terminal";
    EXPECT_NE(r.log.find("beep"), std::string::npos);
  }
}

TEST(Startup, NoDisplayWithoutScriptTakesEndOfInputAsTheKey) {
  {
    // Without --keys the console is the keyboard: standard input is empty.
    ScratchDir io;
    std::string cmd = std::string("cd '") + io.path + "' && DISPLAY= WAYLAND_DISPLAY= RESPIRO_LAB=. '" +
                      RESPIRO_BIN + "' </dev/null >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string out = read_file(io.file("out.txt"));
    EXPECT_EQ(out.find("Eroare Grafica : "), 0u) << out;
    EXPECT_NE(out.find("\nOrice pentru a iesi:"), std::string::npos) << out;
  }
}

TEST(Startup, ScreenMemoryFailureEndsWithStatusOne) {
  RunOptions o;
  o.keys = "x{Enter}";
  o.env = {{"RESPIRO_HEAP", "1000"}};  // less than the menu bar's save buffer
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("eroare de alocare de vector"), std::string::npos) << r.out;
}

TEST(Startup, BadFlagsEndWithStatusTwo) {
  for (const char* flag : {"--mode", "--scale", "--date", "--time", "--seed"}) {
    RunOptions o;
    o.keys = ExitKeys;
    o.extra_args = {flag};
    if (std::string(flag) == "--mode") o.extra_args.push_back("cga");
    if (std::string(flag) == "--date") o.extra_args.push_back("2023-02-29");
    if (std::string(flag) == "--time") o.extra_args.push_back("24:00:00");
    if (std::string(flag) == "--seed") o.extra_args.push_back("12x");
    RunResult r = run_respiro(o);
    EXPECT_EQ(r.status, 2) << flag;
    EXPECT_NE(r.err.find("usage"), std::string::npos) << flag;
  }
}

TEST(Startup, HeapSettingThatIsNotANumberEndsWithStatusTwo) {
  for (const char* heap : {"lots", "-5", "4e6", "100 000"}) {
    RunOptions o;
    o.keys = ExitKeys;
    o.env = {{"RESPIRO_HEAP", heap}};
    RunResult r = run_respiro(o);
    EXPECT_EQ(r.status, 2) << heap;
    EXPECT_NE(r.err.find("RESPIRO_HEAP"), std::string::npos) << heap;
  }
}

TEST(Startup, DrawSettingOtherThanSeenOrEveryEndsWithStatusTwo) {
  struct Case {
    const char* value;
    int status;
  };
  const Case cases[] = {{"seen", 0}, {"every", 0}, {"", 0}, {"always", 2}, {"EVERY", 2}};
  for (const Case& c : cases) {
    RunOptions o;
    o.keys = ExitKeys;
    o.env = {{"RESPIRO_DRAW", c.value}};
    RunResult r = run_respiro(o);
    EXPECT_EQ(r.status, c.status) << c.value;
    if (c.status == 2) {
      EXPECT_NE(r.err.find("RESPIRO_DRAW"), std::string::npos) << c.value;
    }
  }
}

// ---- the title screen ----

struct LabNumber {
  const char* file;
  bool present;
  char shown;
};
void PrintTo(const LabNumber& c, std::ostream* os) {
  *os << (c.present ? "nr.lab of " + std::to_string(std::string(c.file).size()) + " bytes" : "no nr.lab")
      << " -> " << c.shown;
}

class TitleScreen : public ::testing::TestWithParam<LabNumber> {};

TEST_P(TitleScreen, ShowsTheLaboratoryNumber) {
  ScratchDir lab;
  if (GetParam().present) write_file(lab.file("nr.lab"), GetParam().file);
  RunOptions o;
  o.cwd = lab.path;
  o.keys = "";  // the run ends on the title screen
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 3);
  const Screen& s = r.screen;
  ASSERT_FALSE(s.empty());
  // "Lucrare de laborator nr. %c", LEFT/BOTTOM at (maxx/2 - 150, maxy/2 + 30), white.
  std::string line = std::string("Lucrare de laborator nr. ") + GetParam().shown;
  EXPECT_EQ(text_mismatch(s, 319 - 150, 239 + 30 - 7, line, WHITE, BLACK), "");
}

INSTANTIATE_TEST_SUITE_P(Files, TitleScreen,
                         ::testing::Values(LabNumber{"3", true, '3'}, LabNumber{"7\nrest", true, '7'},
                                           LabNumber{"", true, '?'}, LabNumber{"", false, '?'}));

TEST(TitleScreenLines, ThreeLinesInRedYellowAndBlueOnBlack) {
  RunOptions o;
  o.keys = "";
  RunResult r = run_respiro(o);
  const Screen& s = r.screen;
  ASSERT_FALSE(s.empty());
  // Size 2, CENTER/CENTER at maxy/2 - 100, - 75, - 50: 16-pixel rows centred there.
  struct {
    int y, colour;
  } lines[] = {{239 - 100, RED}, {239 - 75, YELLOW}, {239 - 50, BLUE}};
  for (auto l : lines) {
    int lit = 0, left = 640, right = -1;
    for (int y = l.y - 8; y < l.y + 8; ++y)
      for (int x = 0; x < 640; ++x) {
        int c = s.at(x, y);
        ASSERT_TRUE(c == BLACK || c == l.colour) << x << "," << y << " is " << c;
        if (c) {
          ++lit;
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    EXPECT_GT(lit, 200) << l.y;
    EXPECT_LE(std::abs((left + right) / 2 - 319), 16) << "line at " << l.y << " is centred";
  }
}

// ---- the main screen ----

// The main screen at the bar, with the highlight removed.
Screen main_screen(const std::vector<std::string>& extra_args = {},
                   const std::map<std::string, std::string>& env = {}) {
  RunOptions o;
  o.keys = "x";
  o.extra_args = extra_args;
  o.env = env;
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 3) << r.err;
  if (r.screen.empty()) return r.screen;
  return inverted(r.screen, {5, 0, 85, 15});
}

TEST(MainScreen, StatusPanelShowsTheInitialTexts) {
  Screen s = main_screen();
  ASSERT_FALSE(s.empty());
  const int maxx = 639;
  struct Cell {
    int x, y;
    const char* text;
    int colour;
  } cells[] = {
      {maxx - 125, 35, "RETEA", LIGHTRED},
      {maxx - 135, 65, "Parametri", LIGHTCYAN},
      {maxx - 145, 75, "Intrari", LIGHTCYAN},
      {maxx - 145, 85, "Iesiri", LIGHTCYAN},
      {maxx - 145, 95, "Strat 1", LIGHTCYAN},
      {maxx - 145, 105, "Strat 2", LIGHTCYAN},
      {maxx - 145, 115, "Alfa", LIGHTCYAN},
      {maxx - 145, 125, "Eta", LIGHTCYAN},
      {maxx - 145, 135, "Pasi realizati", LIGHTCYAN},
      {maxx - 125, 175, "SEMNAL", LIGHTRED},
      {maxx - 145, 195, "Memorat", LIGHTCYAN},
      {maxx - 60, 195, "Nu", WHITE},
      {maxx - 145, 205, "Filtrat", LIGHTCYAN},
      {maxx - 60, 205, "Nu", WHITE},
      {maxx - 145, 215, "Segmentat", LIGHTCYAN},
      {maxx - 60, 215, "Nu", WHITE},
      {maxx - 145, 225, "Calculat", LIGHTCYAN},
      {maxx - 60, 225, "Nu", WHITE},
      {maxx - 125, 255, "OPTIUNI", LIGHTRED},
      {maxx - 145, 275, "Optim", LIGHTCYAN},
      {maxx - 80, 275, "Claritate", WHITE},
      // The Da/Nu options stand in the signal cells' column, clear of "Simulare".
      {maxx - 145, 285, "Simulare", LIGHTCYAN},
      {maxx - 60, 285, "Da", WHITE},
      {maxx - 145, 295, "Salvare", LIGHTCYAN},
      {maxx - 60, 295, "Da", WHITE},
      {maxx - 145, 305, "Fourier", LIGHTCYAN},
      {maxx - 80, 305, "Timp", WHITE},
      {maxx - 125, 335, "MEMORIE DISP", LIGHTRED},
      {maxx - 145, 355, "Initial", LIGHTCYAN},
      {maxx - 70, 355, "4000000", WHITE},
      {maxx - 145, 365, "Momentan", LIGHTCYAN},
      {maxx - 70, 365, "4000000", WHITE},
  };
  for (const Cell& c : cells) EXPECT_EQ(text_mismatch(s, c.x, c.y, c.text, c.colour, BLACK), "");
  // No label touches its value: half a cell or more of background between them.
  const struct {
    int y, label_cells, value_x;
  } rows[] = {{275, 5, maxx - 80}, {285, 8, maxx - 60}, {295, 7, maxx - 60}, {305, 7, maxx - 80}};
  for (const auto& r : rows) {
    int label_end = maxx - 145 + 8 * r.label_cells;
    EXPECT_GE(r.value_x - label_end, 4) << r.y;
    EXPECT_TRUE(all_of_colour(s, {label_end, r.y, r.value_x - 1, r.y + 7}, BLACK)) << r.y;
  }
  // The network cells are empty.
  EXPECT_TRUE(all_of_colour(s, {maxx - 50, 74, maxx - 7, 134}, BLACK));
  EXPECT_TRUE(all_of_colour(s, {maxx - 80, 144, maxx - 7, 154}, BLACK));
}

TEST(MainScreen, MemoryCellsShowTheHeapBudget) {
  struct {
    const char* heap;
    const char* shown;
  } cases[] = {{"123456", "123456"}, {"9999999", "9999999"}, {"25000000", "9999999"}};
  for (auto c : cases) {
    Screen s = main_screen({}, {{"RESPIRO_HEAP", c.heap}});
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(text_mismatch(s, 639 - 70, 355, c.shown, WHITE, BLACK), "") << c.heap;
    EXPECT_EQ(text_mismatch(s, 639 - 70, 365, c.shown, WHITE, BLACK), "") << c.heap;
  }
}

struct Mode {
  const char* name;
  int height;
};
void PrintTo(const Mode& c, std::ostream* os) { *os << c.name; }

class ScreenModes : public ::testing::TestWithParam<Mode> {};

// The frames of the main screen follow getmaxy() in both modes.
TEST_P(ScreenModes, FramesFollowTheScreenHeight) {
  Screen s = main_screen({"--mode", GetParam().name});
  ASSERT_FALSE(s.empty());
  ASSERT_EQ(s.height, GetParam().height);
  const int maxx = 639, maxy = GetParam().height - 1;
  // Menu bar rows 0..15 in blue, the first row below it black.
  EXPECT_EQ(s.at(600, 15), BLUE);
  EXPECT_EQ(s.at(600, 17), BLACK);
  // Thick light-cyan frames: outer, status panel, prompt line.
  for (int d = -1; d <= 1; ++d) {
    EXPECT_EQ(s.at(100, 20 + d), LIGHTCYAN);
    EXPECT_EQ(s.at(100, maxy - 5 + d), LIGHTCYAN);
    EXPECT_EQ(s.at(5 + d, 200), LIGHTCYAN);
    EXPECT_EQ(s.at(maxx - 5 + d, 200), LIGHTCYAN);
    EXPECT_EQ(s.at(maxx - 150 + d, maxy - 50), LIGHTCYAN);
    EXPECT_EQ(s.at(100, maxy - 25 + d), LIGHTCYAN);
  }
  // The thin frame of the upper work area, (10, 25)-(maxx*3/4 + 2, maxy/2 - 2).
  EXPECT_EQ(s.at(100, 25), LIGHTCYAN);
  EXPECT_EQ(s.at(100, 24), BLACK);
  EXPECT_EQ(s.at(100, 26), BLACK);
  EXPECT_EQ(s.at(100, maxy / 2 - 2), LIGHTCYAN);
  EXPECT_EQ(s.at(100, maxy / 2 - 3), BLACK);
  EXPECT_EQ(s.at(100, maxy / 2 - 1), BLACK);
  EXPECT_EQ(s.at(maxx * 3 / 4 + 2, 100), LIGHTCYAN);
  EXPECT_EQ(s.at(maxx * 3 / 4 + 3, 100), BLACK);
  EXPECT_EQ(s.at(10, 100), LIGHTCYAN);
  // Inside the upper work area and the lower one: nothing drawn.
  EXPECT_TRUE(all_of_colour(s, {11, 26, maxx * 3 / 4 + 1, maxy / 2 - 3}, BLACK));
  EXPECT_TRUE(all_of_colour(s, {12, maxy / 2 + 4, maxx * 3 / 4, maxy - 27}, BLACK));
  // The prompt line's inside in light grey.
  EXPECT_TRUE(all_of_colour(s, {7, maxy - 23, maxx - 152, maxy - 7}, LIGHTGRAY));
  EXPECT_EQ(s.at(6, maxy - 15), LIGHTCYAN);
  // The status panel's texts keep their rows; the rows below the screen are cut.
  EXPECT_EQ(text_mismatch(s, maxx - 80, 305, "Timp", WHITE, BLACK), "");
}

// Every section of the panel is whole on the screen: on EGA "MEMORIE DISP"
// stands under "OPTIUNI", its rows clear of the frame; on VGA where it was.
TEST_P(ScreenModes, EverySectionOfThePanelFits) {
  Screen s = main_screen({"--mode", GetParam().name});
  ASSERT_FALSE(s.empty());
  const int maxx = 639;
  bool ega = GetParam().height == 350;
  int heading = ega ? 315 : 335, initial = ega ? 324 : 355, now = ega ? 334 : 365;
  EXPECT_EQ(text_mismatch(s, maxx - 125, heading, "MEMORIE DISP", LIGHTRED, BLACK), "");
  EXPECT_EQ(text_mismatch(s, maxx - 145, initial, "Initial", LIGHTCYAN, BLACK), "");
  EXPECT_EQ(text_mismatch(s, maxx - 70, initial, "4000000", WHITE, BLACK), "");
  EXPECT_EQ(text_mismatch(s, maxx - 145, now, "Momentan", LIGHTCYAN, BLACK), "");
  EXPECT_EQ(text_mismatch(s, maxx - 70, now, "4000000", WHITE, BLACK), "");
  // The last row ends above the panel's thick bottom frame.
  EXPECT_LT(now + 8, GetParam().height - 1 - 5 - 1);
  // The options above keep their rows.
  EXPECT_EQ(text_mismatch(s, maxx - 145, 305, "Fourier", LIGHTCYAN, BLACK), "");
}

INSTANTIATE_TEST_SUITE_P(Modes, ScreenModes, ::testing::Values(Mode{"vga", 480}, Mode{"ega", 350}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MainScreen, PaletteTurnsTheBackgroundBlue) {
  ScratchDir lab;
  copy_lab_files(lab.path);
  RunOptions o;
  o.cwd = lab.path;
  o.keys = "{png:title.png}x{png:main.png}";
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 3);
  RgbPicture title = read_png_file(lab.file("title.png")), main = read_png_file(lab.file("main.png"));
  ASSERT_FALSE(title.empty());
  ASSERT_FALSE(main.empty());
  EXPECT_EQ(title.height, 480);
  // The title screen on the default palette: black; colour 1 shows EGA blue.
  EXPECT_EQ(title.at(5, 5), 0x000000u);
  // The main screen: colour 0 shows EGA blue, 14 pale blue-grey (EGA 15),
  // light cyan frames, light grey prompt line.
  EXPECT_EQ(main.at(300, 300), 0x0000AAu);
  EXPECT_EQ(main.at(6, 1), 0xAAAAFFu);  // the bar highlight: 15 - 1
  EXPECT_EQ(main.at(100, 20), 0x55FFFFu);
  EXPECT_EQ(main.at(100, 479 - 15), 0xAAAAAAu);
  EXPECT_EQ(main.at(600, 8), 0x0000AAu);  // the bar itself, colour 1
}

}  // namespace
