// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar, the pull-down menus and the dispatcher, through scripted
// runs whose dumped screens are compared with the highlights expected at
// the menus' geometry.
#include "shell/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "support/run.h"
#include "support/screen.h"
#include "ui/state.h"

namespace {

// The number of items of a menu, as its table lists them.
int items_of(int m) {
  int n = 0;
  while (n + 1 < MENU_ENTRIES && std::strcmp(MenuTable[m][n + 1].text, "\\") != 0) ++n;
  return n;
}

bool heading(int m, int i) { return MenuTable[m][i + 1].text[0] == ' '; }

// The bar cell of menu m.
Rect bar_cell(int m) { return {MenuCells[m].cell_x, 0, MenuCells[m].cell_x + MenuCells[m].cell_width, 15}; }

// The frame of the open pull-down of menu m.
Rect pulldown_box(int m) {
  return {MenuCells[m].cell_x, 15, MenuCells[m].cell_x + MenuCells[m].pulldown_width,
          15 + 10 * items_of(m) + 10};
}

// The highlight of item s in the open pull-down of menu m.
Rect item_row(int m, int s) {
  int x = MenuCells[m].cell_x, w = MenuCells[m].pulldown_width;
  return {x + 10, 15 + 10 * s + 5, x + w - 10, 15 + 10 * s + 15};
}

// Keys that leave the title screen and walk the bar to menu m.
std::string to_menu(int m) {
  std::string keys = "x";
  for (int i = 0; i < m; ++i) keys += "{Right}";
  return keys;
}

// Runs a script that ends by running out of keys and returns the last screen.
Screen screen_after(const std::string& keys) {
  RunOptions o;
  o.keys = keys;
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 3) << keys << "\n" << r.err;
  EXPECT_FALSE(r.screen.empty()) << keys;
  return r.screen;
}

// The screens every expectation is built from: the main screen with the
// bar highlight on "Folosire", and the same without any highlight.
class Menus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    highlighted_ = new Screen(screen_after("x"));
    plain_ = new Screen(inverted(*highlighted_, bar_cell(0)));
  }
  static void TearDownTestSuite() {
    delete highlighted_;
    delete plain_;
  }
  // The main screen with the bar highlight on menu m.
  static Screen bar_on(int m) { return inverted(*plain_, bar_cell(m)); }
  static Screen* highlighted_;
  static Screen* plain_;
};
Screen* Menus::highlighted_ = nullptr;
Screen* Menus::plain_ = nullptr;

// ---- the bar ----

TEST_F(Menus, BarTitlesShowWhiteOnBlue) {
  const Screen& s = *plain_;
  for (int x = 0; x < s.width; ++x)
    for (int y = 0; y <= 15; ++y) {
      int c = s.at(x, y);
      ASSERT_TRUE(c == BLUE || c == WHITE) << "pixel " << x << "," << y << " is " << c;
    }
  for (int m = 0; m < MENU_COUNT; ++m) {
    const char* title = MenuTable[m][0].text;
    int x = MenuCells[m].cell_x + MenuCells[m].cell_width / 2 - 4 * static_cast<int>(std::strlen(title));
    EXPECT_EQ(text_mismatch(s, x, 4, title, WHITE, BLUE), "") << "menu " << m;
  }
  // The highlight on "Folosire" inverts exactly its cell.
  EXPECT_EQ(differences(inverted(*highlighted_, bar_cell(0)), s), 0);
  EXPECT_GT(differences(*highlighted_, s), 80 * 15);
}

struct BarWalk {
  const char* keys;
  int menu;
};
void PrintTo(const BarWalk& c, std::ostream* os) { *os << c.keys << " -> menu " << c.menu; }

class BarWalks : public Menus, public ::testing::WithParamInterface<BarWalk> {};

TEST_P(BarWalks, HighlightEndsOnTheMenu) {
  Screen s = screen_after(GetParam().keys);
  EXPECT_EQ(differences(s, bar_on(GetParam().menu)), 0) << GetParam().keys;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BarWalks,
    ::testing::Values(BarWalk{"x{Right}", 1}, BarWalk{"x{Right}{Right}{Right}", 3},
                      BarWalk{"x{Left}", 0},  // no wrap at the left end
                      BarWalk{"x{Right}{Right}{Right}{Right}{Right}", 5},
                      BarWalk{"x{Right}{Right}{Right}{Right}{Right}{Right}{Right}",
                              5},  // no wrap at the right end
                      BarWalk{"x{Right}{Right}{Right}{Right}{Right}{Left}{Left}", 3},
                      BarWalk{"x{Esc}", 0},                                 // Esc on the bar does nothing
                      BarWalk{"x{Right}{Up}{Down}{Tab}a{Space}{PgDn}", 1},  // nor do other keys
                      BarWalk{"xM", 1}, BarWalk{"xMMK", 1}));  // plain M and K act as Right and Left

// ---- the pull-downs ----

// Every menu opens on its first selectable item, in its frame, with its items.
TEST_F(Menus, PullDownDrawsItsFrameAndItems) {
  for (int m = 0; m < MENU_COUNT; ++m) {
    SCOPED_TRACE(MenuTable[m][0].text);
    const int first = m == 0 ? 1 : 0;
    const int n = items_of(m), x = MenuCells[m].cell_x, w = MenuCells[m].pulldown_width;
    Screen open = screen_after(to_menu(m) + "{Enter}");
    Screen unlit = inverted(open, item_row(m, first));
    const Rect box = pulldown_box(m);

    // Around the box the screen is the main screen without the bar highlight.
    EXPECT_EQ(differences_outside(open, *plain_, box), 0);
    // The pale frame (14) around a blue inside, 5 pixels wide.
    const Rect inside = {x + 5, 20, x + w - 5, 15 + 10 * n + 5};
    for (int y = box.top; y <= box.bottom; ++y)
      for (int px = box.left; px <= box.right; ++px) {
        bool in = px >= inside.left && px <= inside.right && y >= inside.top && y <= inside.bottom;
        int c = unlit.at(px, y);
        if (!in) ASSERT_EQ(c, 14) << px << "," << y;
        else ASSERT_TRUE(c == BLUE || c == WHITE || c == LIGHTRED) << px << "," << y << " is " << c;
      }
    // Items in white, headings in light red, one line every 10 pixels.
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(text_mismatch(unlit, x + 10, 15 + 10 * i + 6, MenuTable[m][i + 1].text,
                              heading(m, i) ? LIGHTRED : WHITE, BLUE),
                "");
    // The highlight is where it should be: only that row differs.
    EXPECT_EQ(differences_outside(open, unlit, item_row(m, first)), 0);
    EXPECT_GT(differences(open, unlit), 0);
  }
}

struct ItemWalk {
  int menu;
  const char* keys;
  int item;
};
void PrintTo(const ItemWalk& c, std::ostream* os) {
  *os << "menu " << c.menu << " " << c.keys << " -> item " << c.item;
}

class ItemWalks : public Menus, public ::testing::WithParamInterface<ItemWalk> {};

TEST_P(ItemWalks, HighlightEndsOnTheItem) {
  const ItemWalk& c = GetParam();
  const int first = c.menu == 0 ? 1 : 0;
  Screen opened = screen_after(to_menu(c.menu) + "{Enter}");
  Screen walked = screen_after(to_menu(c.menu) + "{Enter}" + c.keys);
  Screen expected = inverted(inverted(opened, item_row(c.menu, first)), item_row(c.menu, c.item));
  EXPECT_EQ(differences(walked, expected), 0) << c.keys;
}

INSTANTIATE_TEST_SUITE_P(Keys, ItemWalks,
                         ::testing::Values(
                             // "Folosire": headings 0 " Retea" and 3 " Semnal" are never highlighted.
                             ItemWalk{0, "{Up}", 1},  // Up on "Simulare" stays there
                             ItemWalk{0, "{Up}{Up}{Up}", 1}, ItemWalk{0, "{Down}", 2},
                             ItemWalk{0, "{Down}{Down}", 4},      // "Demonstratie" -> "Urmarire"
                             ItemWalk{0, "{Down}{Down}{Up}", 2},  // "Urmarire" -> "Demonstratie"
                             ItemWalk{0, "{Down}{Down}{Down}", 5},
                             ItemWalk{0, "{Down}{Down}{Down}{Down}{Down}", 5},  // Down on the last item stays
                             ItemWalk{0, "{Down}{Down}{Down}{Up}{Up}{Up}", 1},
                             ItemWalk{0, "P", 2},                    // a plain P acts as Down
                             ItemWalk{0, "{Left}{Right}{Tab}a", 1},  // other keys do nothing
                             ItemWalk{1, "{Down}{Down}{Down}{Down}", 4},
                             ItemWalk{1, "{Down}{Down}{Down}{Down}{Down}{Down}", 4}, ItemWalk{1, "{Up}", 0},
                             ItemWalk{1, "{Down}{Down}{Up}", 1},
                             ItemWalk{2, "{Down}{Down}{Down}{Down}", 4},        // "Export"
                             ItemWalk{2, "{Down}{Down}{Down}{Down}{Down}", 5},  // "Inversare", the last item
                             ItemWalk{2, "{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 5},
                             ItemWalk{3, "{Down}{Down}", 2}, ItemWalk{4, "{Down}{Down}{Down}", 2},
                             ItemWalk{5, "{Down}", 1}, ItemWalk{5, "{Down}{Down}{Up}{Up}", 0}));

TEST_F(Menus, EscInAPullDownRestoresTheScreenExactly) {
  for (int m = 0; m < MENU_COUNT; ++m) {
    SCOPED_TRACE(MenuTable[m][0].text);
    ScratchDir lab;
    copy_lab_files(lab.path);
    RunOptions o;
    o.cwd = lab.path;
    o.keys = to_menu(m) + "{dump:before.pgm}{Enter}{Down}{dump:open.pgm}{Esc}{dump:after.pgm}";
    RunResult r = run_respiro(o);
    EXPECT_EQ(r.status, 3) << r.err;
    Screen before = read_pgm(lab.file("before.pgm")), open = read_pgm(lab.file("open.pgm")),
           after = read_pgm(lab.file("after.pgm"));
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(differences(before, bar_on(m)), 0);
    EXPECT_GT(differences(open, before), 0);
    EXPECT_EQ(differences(after, before), 0);
    EXPECT_EQ(differences(r.screen, before), 0);
  }
}

TEST_F(Menus, IesireNuClosesTheMenuAndKeepsTheBarOnIt) {
  EXPECT_EQ(differences(screen_after(to_menu(5) + "{Enter}{Enter}"), bar_on(5)), 0);
  EXPECT_EQ(differences(screen_after(to_menu(5) + "{Enter}{Enter}{Left}"), bar_on(4)), 0);
  // Opened again, the menu starts on its first item once more.
  EXPECT_EQ(
      differences(screen_after(to_menu(5) + "{Enter}{Enter}{Enter}"), screen_after(to_menu(5) + "{Enter}")),
      0);
}

TEST_F(Menus, IesireDaEndsTheProgramFromAnyPointOfTheBar) {
  for (const char* keys : {"x{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}",
                           "x{Enter}{Esc}{Right}{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}",
                           "x{Right}{Right}{Right}{Right}{Right}{Enter}{Enter}{Enter}{Down}{Enter}"}) {
    RunOptions o;
    o.keys = keys;
    RunResult r = run_respiro(o);
    EXPECT_EQ(r.status, 0) << keys << "\n" << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_TRUE(r.log.empty()) << r.log;
  }
}

// The commands that open the file chooser first: Esc there runs nothing
// else, and the chooser leaves the main screen as it found it.
TEST_F(Menus, CancelledChooserRunsNothingElse) {
  struct {
    int code;
    int downs;
  } cases[] = {{4, 2}, {10, 0}, {20, 0}, {21, 1}, {22, 2}, {23, 3}};
  for (auto c : cases) {
    int m = c.code / 10;
    std::string keys = to_menu(m) + "{Enter}";
    for (int i = 0; i < c.downs; ++i) keys += "{Down}";
    ScratchDir lab;
    copy_lab_files(lab.path);
    RunOptions o;
    o.cwd = lab.path;
    o.keys = keys + "{Enter}{dump:chooser.pgm}{Esc}";
    RunResult r = run_respiro(o);
    EXPECT_EQ(r.status, 3) << "code " << c.code << "\n" << r.err;
    // The chooser was open over the bottom of the panel.
    Screen open = read_pgm(lab.file("chooser.pgm"));
    EXPECT_GT(differences(open, bar_on(m)), 0) << "code " << c.code;
    EXPECT_EQ(differences_outside(open, *plain_, {0, 479 - 80, 639, 479}), 0) << "code " << c.code;
    EXPECT_EQ(differences(r.screen, bar_on(m)), 0) << "code " << c.code;
    EXPECT_TRUE(r.log.empty()) << "code " << c.code << ": " << r.log;
  }
}

TEST_F(Menus, AnalizaWithoutAStoredSignalSaysSo) {
  RunOptions o;
  o.keys = "x{Enter}{Down}{Down}{Down}{Enter}";  // "Folosire" / "Analiza"
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 3);
  // The error tone and the message on the prompt line; the rest as before.
  EXPECT_NE(r.log.find("beep"), std::string::npos) << r.log;
  EXPECT_EQ(read_text_over(r.screen, 50, 460, LIGHTGRAY), "Nu exista semnal in memorie");
  EXPECT_EQ(differences_outside(r.screen, *highlighted_, {7, 456, 487, 472}), 0);
}

// ---- the dispatcher ----

TEST(Dispatch, CodesWithoutACommandDoNothingAndGoOn) {
  graphics_reset();
  app_state.signal_stored = false;
  const std::vector<uint8_t> before(framebuffer_pixels(), framebuffer_pixels() + SCREEN_WIDTH * 480);
  for (int code : {0, 3, 6, 9, 15, 19, 26, 29, 36, 39, 43, 49, 52, 59, 60, 99, -1, 1000})
    EXPECT_EQ(dispatch(code), 's') << "code " << code;
  EXPECT_EQ(std::vector<uint8_t>(framebuffer_pixels(), framebuffer_pixels() + SCREEN_WIDTH * 480), before);
  EXPECT_EQ(dispatch(50), ' ');
  EXPECT_EQ(dispatch(51), 27);
}

TEST(MenuTables, GeometryCellsTouchAndFitTheirTitles) {
  EXPECT_EQ(MenuCells[0].cell_x, 5);
  for (int m = 0; m < MENU_COUNT; ++m) {
    EXPECT_EQ(MenuCells[m].cell_width, 8 * static_cast<int>(std::strlen(MenuTable[m][0].text)) + 16) << m;
    if (m > 0) {
      EXPECT_EQ(MenuCells[m].cell_x, MenuCells[m - 1].cell_x + MenuCells[m - 1].cell_width) << m;
    }
    // The save buffers' bounds cover every menu.
    EXPECT_LE(MenuCells[m].cell_width, 88);
    EXPECT_LE(MenuCells[m].pulldown_width, 132);
    EXPECT_LE(10 * items_of(m) + 10, 90);
    int widest = 0;
    for (int i = 0; i < items_of(m); ++i)
      widest = std::max(widest, 8 * static_cast<int>(std::strlen(MenuTable[m][i + 1].text)));
    EXPECT_LE(10 + widest - 1, MenuCells[m].pulldown_width - 5) << m;  // inside the blue
  }
}

}  // namespace
