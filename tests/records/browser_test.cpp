// SPDX-License-Identifier: GPL-3.0-or-later
// The browser window: rows in list order, paging, choosing nothing.
#include "platform/text.h"
#include "support/records_fixture.h"

namespace {

class Browser : public RecordsTest {
 protected:
  // Seven records linked in the order R1 .. R7 but stored shuffled:
  // record numbers 4 7 1 6 2 5 3 hold R1 .. R7.
  void write_seven(std::vector<int16_t>* order) {
    *order = {4, 7, 1, 6, 2, 5, 3};
    std::vector<ListEntry> entries(7);
    for (int i = 0; i < 7; ++i) {
      int16_t n = (*order)[i];
      entries[n - 1] = {"R" + std::to_string(i + 1), "", i > 0 ? (*order)[i - 1] : int16_t(0),
                        i < 6 ? (*order)[i + 1] : int16_t(0)};
    }
    write_list(entries);
  }
};

TEST_F(Browser, DownOnTheLastRowShowsThePageFromTheSecondRecord) {
  std::vector<int16_t> order;
  write_seven(&order);
  ASSERT_TRUE(list_open(list_path(), "rb"));
  // Four Downs reach row 4 (R5); the fifth shows R2..R6 with the highlight on R6.
  install_keys("{Down}{Down}{Down}{Down}{Down}{Enter}");
  EXPECT_EQ(browse_records(), order[5]);
  // Two pages on: R3..R7; no page after it, so a further Down stays on R7.
  install_keys("{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}");
  EXPECT_EQ(browse_records(), order[6]);
}

TEST_F(Browser, UpOnTheFirstRowMovesBackByOne) {
  std::vector<int16_t> order;
  write_seven(&order);
  ASSERT_TRUE(list_open(list_path(), "rb"));
  // To the page R3..R7, back to row 0 (R3), then Up shows R2..R6.
  install_keys("{Down}{Down}{Down}{Down}{Down}{Down}{Up}{Up}{Up}{Up}{Up}{Enter}");
  EXPECT_EQ(browse_records(), order[1]);
  // Up on the head's page does nothing.
  install_keys("{Up}{Up}{Enter}");
  EXPECT_EQ(browse_records(), order[0]);
}

TEST_F(Browser, TwoRecordsFillTwoRowsAndAnEmptyRowChoosesNothing) {
  write_list({{"Ionescu", "Ana", 2, 0}, {"Albu", "Dan", 0, 1}});
  ASSERT_TRUE(list_open(list_path(), "rb"));
  install_keys("{Down}{Enter}");
  EXPECT_EQ(browse_records(), 1);
  install_keys("{Down}{Down}{Enter}");
  EXPECT_EQ(browse_records(), 0);
  install_keys("{Down}{Esc}");
  EXPECT_EQ(browse_records(), 0);
}

TEST_F(Browser, PutsTheScreenBackAndShowsTheRowsInListOrder) {
  write_list({{"Ionescu", "Ana", 2, 0}, {"Albu", "Dan", 0, 1}});
  ASSERT_TRUE(list_open(list_path(), "rb"));
  std::vector<uint8_t> before = screen();

  // What the window shows, read from a dump taken while it is open.
  ScratchDir pictures;
  std::string dump = pictures.file("window.pgm");
  install_keys("{dump:" + dump + "}{Esc}");
  EXPECT_EQ(browse_records(), 0);
  EXPECT_EQ(screen(), before);

  Screen shown = read_pgm(dump);
  ASSERT_FALSE(shown.empty());
  // Draw the expected rows on a blank screen the same way and compare the window's inside.
  graphics_reset();
  int maxy = getmaxy();
  int left = 15, top = maxy / 2 + 10;
  setviewport(left, top, getmaxx() * 3 / 4, maxy / 2 + 90, 1);
  setcolor(WHITE);
  outtextxy(5, 22, "Albu");
  outtextxy(170, 22, "Dan");
  outtextxy(5, 32, "Ionescu");
  outtextxy(170, 32, "Ana");
  outtextxy(348, 22, "00/00/0000");
  outtextxy(348, 32, "00/00/0000");
  setviewport(0, 0, getmaxx(), maxy, 1);
  // Row 1 is not highlighted: its text pixels are the background colour on grey.
  for (int y = top + 32; y < top + 40; ++y)
    for (int x = left + 5; x <= getmaxx() * 3 / 4; ++x) {
      bool text = framebuffer_pixels()[y * SCREEN_WIDTH + x] == WHITE;
      EXPECT_EQ(shown.at(x, y), text ? getbkcolor() : LIGHTGRAY) << x << "," << y;
    }
  // Row 0 is highlighted: inverted.
  for (int y = top + 22; y < top + 30; ++y)
    for (int x = left + 5; x <= getmaxx() * 3 / 4; ++x) {
      bool text = framebuffer_pixels()[y * SCREEN_WIDTH + x] == WHITE;
      EXPECT_EQ(shown.at(x, y), 15 - (text ? getbkcolor() : LIGHTGRAY)) << x << "," << y;
    }
}

}  // namespace
