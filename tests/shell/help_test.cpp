// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer: pages read back from the screen through the font, the
// page table, the line ends and the end-of-text byte, and the missing file.
#include "shell/help.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "support/dialog.h"
#include "support/fifo.h"

namespace {

using namespace dialog_test;

// Drives show_help with scripted keys and reads what it drew back as text. HelpDir writes a help
// file, works in its directory and starts a screen; its run method installs the whole script
// first, calls the viewer, and loads one dump per key group once Esc has ended it. page_lines then
// turns a dump into rows to compare with expected_page. The last two tests call show_help directly
// with an empty script, for files it must refuse without waiting for a key.
constexpr int AREA_LEFT = 12, AREA_TOP = 27;

// The lines shown in the upper work area (as many as a page holds).
std::vector<std::string> page_lines(const Screen& s) {
  // The bottom edge is the one run passes to show_help, so the two must change together. With 480
  // lines, 239 - 4 - 27 = 208 gives 20 - 1 = 19 rows; with 350 lines, 174 - 4 - 27 = 143 gives 14
  // - 1 = 13.
  int lines = ((s.height - 1) / 2 - 4 - AREA_TOP) / 10 - 1;
  std::vector<std::string> shown;
  // Only the first 20 columns are read, so longer lines are compared by their beginnings.
  for (int l = 0; l < lines; ++l) shown.push_back(read_text(s, AREA_LEFT, AREA_TOP + 10 * l + 2, 20, WHITE));
  return shown;
}

// The lines "linia 1" to "linia n", each ended by end.
std::string numbered_lines(int first, int last, const std::string& end = "\n") {
  std::string text;
  for (int i = first; i <= last; ++i) text += "linia " + std::to_string(i) + end;
  return text;
}

// What a page shows: the numbered lines first..last, then empty lines.
std::vector<std::string> expected_page(int first, int last, int page_length) {
  std::vector<std::string> lines;
  // A last below first adds no line: (1, 0, 19) is a page of 19 empty lines.
  for (int i = first; i <= last; ++i) lines.push_back("linia " + std::to_string(i));
  while (static_cast<int>(lines.size()) < page_length) lines.push_back("");
  return lines;
}

// A scratch directory holding "aplicati.hlp" with the given text; the
// process works in it on a fresh main screen.
struct HelpDir {
  ScratchDir scratch;
  // Must stay declared after scratch, whose path it reads when the members are built in order.
  InDirectory in{scratch.path};
  HelpDir(const std::string& text, int height = 480) {
    write_file(scratch.file("aplicati.hlp"), text);
    // A fatal ASSERT cannot be used in a constructor, so a failure here is recorded and the test
    // goes on.
    EXPECT_TRUE(in.entered);
    start_dialog_screen(height);
  }
  // Keeps a 350-line test from leaving its mode to the tests after it.
  ~HelpDir() { graphics_set_mode_height(480); }
  std::string dump(const std::string& name) const { return scratch.file(name + ".pgm"); }
  // Runs the viewer on the keys, a dump after each group; Esc ends it.
  std::vector<Screen> run(const std::vector<std::string>& groups) {
    std::string keys;
    // An empty group adds only a dump, which shows the screen before the next key.
    for (size_t i = 0; i < groups.size(); ++i) keys += groups[i] + "{dump:" + dump(std::to_string(i)) + "}";
    install_keys(keys + "{Esc}");
    show_help(0, AREA_LEFT, AREA_TOP, getmaxx() * 3 / 4, getmaxy() / 2 - 4);
    std::vector<Screen> screens;
    for (size_t i = 0; i < groups.size(); ++i) screens.push_back(read_pgm(dump(std::to_string(i))));
    return screens;
  }
};

TEST(Help, ThirtyLinesMakeTwoPagesOnA480LineScreen) {
  HelpDir d(numbered_lines(1, 30));
  auto s = d.run({"", "{PgUp}", "{PgDn}", "{PgUp}", "{PgDn}", "{PgDn}", "{PgUp}", "{PgDn}"});
  // Before any key: only the key line, no page.
  EXPECT_EQ(read_text(s[0], AREA_LEFT + 20, AREA_TOP + 20, 37, WHITE),
            "Folositi    Page Up/Page Down sau ESC");
  // Only the first row is compared, because the key line at AREA_TOP + 20 cuts across the cells of
  // the third.
  EXPECT_EQ(page_lines(s[0])[0], "");
  EXPECT_EQ(s[1].pixels, s[0].pixels) << "a first Page Up does nothing";
  EXPECT_EQ(page_lines(s[2]), expected_page(1, 19, 19));
  EXPECT_EQ(s[3].pixels, s[2].pixels) << "Page Up on page 1 does nothing";
  EXPECT_EQ(page_lines(s[4]), expected_page(20, 30, 19));
  EXPECT_EQ(s[5].pixels, s[4].pixels) << "Page Down after the end does nothing";
  EXPECT_EQ(page_lines(s[6]), expected_page(1, 19, 19));
  // Reaching the end earlier must not block Page Down once Page Up has gone back.
  EXPECT_EQ(page_lines(s[7]), expected_page(20, 30, 19));
  // Esc clears the area and gives the whole screen back.
  Screen after = screen_now();
  EXPECT_EQ(page_lines(after), expected_page(1, 0, 19));
  viewporttype v;
  getviewsettings(&v);
  EXPECT_EQ(v.left, 0);
  EXPECT_EQ(v.right, getmaxx());
}

TEST(Help, AnExactMultipleOfThePageShowsOneEmptyPageAfterTheLast) {
  HelpDir d(numbered_lines(1, 38));
  // 38 lines fill two pages of 19 exactly, so the end is met only when a third page is asked for.
  // That page is empty, counts as a page for Page Up, and is where Page Down stops.
  auto s = d.run({"{PgDn}{PgDn}", "{PgDn}", "{PgDn}", "{PgUp}"});
  EXPECT_EQ(page_lines(s[0]), expected_page(20, 38, 19));
  EXPECT_EQ(page_lines(s[1]), expected_page(1, 0, 19));
  EXPECT_EQ(s[2].pixels, s[1].pixels);
  EXPECT_EQ(page_lines(s[3]), expected_page(20, 38, 19));
}

TEST(Help, PagesOnA350LineScreenHoldThirteenLines) {
  HelpDir d(numbered_lines(1, 30), 350);
  auto s = d.run({"{PgDn}", "{PgDn}", "{PgDn}", "{PgDn}"});
  EXPECT_EQ(page_lines(s[0]), expected_page(1, 13, 13));
  EXPECT_EQ(page_lines(s[1]), expected_page(14, 26, 13));
  EXPECT_EQ(page_lines(s[2]), expected_page(27, 30, 13));
  EXPECT_EQ(s[3].pixels, s[2].pixels);
}

TEST(Help, LineEndsAndTheEndOfTextByte) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> first_page;
  };
  const std::vector<Case> cases = {
      {"CR LF is one line end", numbered_lines(1, 3, "\r\n"), expected_page(1, 3, 19)},
      {"no line end at the end", "linia 1\nlinia 2", expected_page(1, 2, 19)},
      {"byte 255 ends the text",
       "linia 1\nlinia 2\n\xff"
       "linia 3\n",
       expected_page(1, 2, 19)},
      {"a lone CR is a glyph",
       "ab\rc\n",
       {"ab~c", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    HelpDir d(c.text);
    // Each text fits on page 1, so its end is already known there and the second Page Down has
    // nothing to show.
    auto s = d.run({"{PgDn}", "{PgDn}"});
    EXPECT_EQ(page_lines(s[0]), c.first_page) << c.what;
    EXPECT_EQ(s[1].pixels, s[0].pixels) << c.what << ": the text has ended";
  }
}

TEST(Help, LinesAreClippedNeverContinued) {
  // 201 characters of 8 pixels need 1608 pixels, far more than the area's width. "B" on the second
  // row proves that the rest of the long line is skipped, not wrapped.
  std::string wide(200, 'x');
  HelpDir d("A" + wide + "\nB\n");
  auto s = d.run({"{PgDn}"});
  auto lines = page_lines(s[0]);
  EXPECT_EQ(lines[0], "A" + std::string(19, 'x'));
  EXPECT_EQ(lines[1], "B");
  // Nothing is drawn right of the area.
  int right = (s[0].width - 1) * 3 / 4;
  for (int x = right + 1; x < right + 8; ++x) EXPECT_NE(s[0].at(x, AREA_TOP + 4), WHITE) << x;
}

TEST(Help, AScreenLineReadsAtMostFourKilobytesOfItsLine) {
  // 50 KB without a line end: page 1 reads 19 x 4096 bytes, not the whole text.
  std::string text;
  // Thirteen blocks, 'a' to 'm', make 53,248 bytes. One letter per block shows where each row
  // starts reading: a limit of 4095 would leave an 'a' at the start of the second row.
  for (int i = 0; text.size() < 50000; ++i) text += std::string(4096, static_cast<char>('a' + i % 26));
  HelpDir d(text);
  auto s = d.run({"{PgDn}", "{PgDn}"});
  auto lines = page_lines(s[0]);
  EXPECT_EQ(lines[0], std::string(20, 'a'));
  EXPECT_EQ(lines[1], std::string(20, 'b'));
  EXPECT_EQ(lines[12], std::string(20, 'm'));
  EXPECT_EQ(lines[13], "") << "the text ended within the page";
  EXPECT_EQ(page_lines(s[1]), page_lines(s[0])) << "the end was reached on page 1";
}

TEST(Help, FifteenPagesAtMost) {
  std::string text;
  for (int p = 1; p <= 17; ++p)
    for (int l = 1; l <= 19; ++l) text += "pagina " + std::to_string(p) + " r" + std::to_string(l) + "\n";
  HelpDir d(text);
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "{PgDn}";
  // From page 15 the last group goes to 14, 13 and back to 14. Had the dropped Page Down still
  // been counted, it would end on page 15.
  auto t = d.run({fifteen, "{PgDn}", "{PgUp}{PgUp}{PgDn}"});
  EXPECT_EQ(page_lines(t[0])[0], "pagina 15 r1");
  EXPECT_EQ(t[1].pixels, t[0].pixels) << "Page Down on page 15 is dropped";
  EXPECT_EQ(page_lines(t[2])[0], "pagina 14 r1");
}

TEST(Help, PagesBeyondSixtyFourKilobytesComeBackWhole) {
  // Long lines put the third page more than 65,536 bytes into the file.
  std::string text;
  // A page takes 9 * 2007 + 10 * 2008 = 38,143 bytes, so page 3 starts at 76,286. An offset cut to
  // 16 bits would become 10,750 and land inside page 1.
  for (int p = 1; p <= 4; ++p)
    for (int l = 1; l <= 19; ++l)
      text += "p" + std::to_string(p) + " r" + std::to_string(l) + " " + std::string(2000, 'y') + "\n";
  ASSERT_GT(text.size(), 2u * 65536u);
  HelpDir d(text);
  // Page 3 is reached once going forward and once coming back from page 4, so both the first
  // reading and the return to a remembered position are checked.
  auto s = d.run({"{PgDn}{PgDn}{PgDn}", "{PgDn}{PgUp}", "{PgUp}", "{PgDn}{PgDn}"});
  EXPECT_EQ(page_lines(s[0])[0], "p3 r1 yyyyyyyyyyyyyy");
  EXPECT_EQ(page_lines(s[1])[0], "p3 r1 yyyyyyyyyyyyyy");
  EXPECT_EQ(page_lines(s[1])[18], "p3 r19 yyyyyyyyyyyyy");
  EXPECT_EQ(page_lines(s[2])[0], "p2 r1 yyyyyyyyyyyyyy");
  EXPECT_EQ(page_lines(s[3])[0], "p4 r1 yyyyyyyyyyyyyy");
}

TEST(Help, AHelpFileThatIsAFifoIsRefusedAtOnce) {
  InScratchDir scratch;
  ASSERT_TRUE(scratch.cwd.entered);
  start_dialog_screen();
  // Opening a FIFO for reading normally blocks until a writer opens it. The rescue keeps a viewer
  // that does so from hanging the whole test run, and rescued tells whether it had to step in.
  FifoRescue rescue(scratch.dir.file("comenzi.hlp"));
  install_keys("");
  show_help(1, AREA_LEFT, AREA_TOP, getmaxx() * 3 / 4, getmaxy() / 2 - 4);
  rescue.done = true;
  EXPECT_FALSE(rescue.rescued) << "the open waited for a writer";
  // The message has 48 characters, so 60 cells are read to catch anything after it as well.
  EXPECT_EQ(prompt_text(screen_now(), 50, 60), "Fisierul nu se poate deschide: nu este un fisier");
}

TEST(Help, AMissingFileIsReportedWithoutABeep) {
  InScratchDir scratch;
  ASSERT_TRUE(scratch.cwd.entered);
  const ScratchDir& dir = scratch.dir;
  start_dialog_screen();
  std::string log = dir.file("events.log");
  TheSession.log_path = log;
  setcolor(WHITE);
  // Three cells from x = 20 end before the message's start at 50, so "ABC" survives unless the
  // line is cleared. It is drawn in white because prompt_text looks for white pixels.
  outtextxy(20, getmaxy() - 19, "ABC");
  install_keys("");
  Screen before = screen_now();
  show_help(1, AREA_LEFT, AREA_TOP, getmaxx() * 3 / 4, getmaxy() / 2 - 4);
  // The session is shared by the tests in this process, so later ones must not go on logging into
  // this scratch directory.
  TheSession.log_path.clear();
  Screen after = screen_now();
  EXPECT_EQ(prompt_text(after, 50), "Fisierul nu se poate deschide: nu exista");
  EXPECT_EQ(prompt_text(after, 20, 3), "ABC") << "the prompt line is not cleared first";
  EXPECT_EQ(page_lines(after), page_lines(before)) << "nothing is drawn in the area";
  EXPECT_EQ(read_file(log).find("beep"), std::string::npos);
}

}  // namespace
