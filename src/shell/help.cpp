// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer: a help text paged forward as it is read, with the start
// of every page reached kept so that Page Up can go back.
#include "shell/help.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/safe_file.h"
#include "platform/text.h"
#include "ui/messages.h"
#include "ui/prompt.h"
#include "ui/screen.h"

namespace {

constexpr int PAGE_COUNT = 15;
constexpr int LINE_HEIGHT = 10;
constexpr int CHAR_WIDTH = 8;
constexpr int END_OF_TEXT = 255;     // a byte of this value ends the text
constexpr int LINE_READ_MAX = 4096;  // bytes one screen line reads at most
const char* const HelpFiles[] = {"aplicati.hlp", "comenzi.hlp"};
const char KeysLine[] = "Folositi    Page Up/Page Down sau ESC";

// The viewer's state while it runs.
struct HelpView {
  FILE* file = nullptr;
  long pages[PAGE_COUNT] = {};  // entry k: where page k + 1 begins
  int page = 0;                 // the page on display, 0 before the first
  bool at_end = false;          // the text ended on the page drawn last
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Reads the next character of the text, a CR LF pair as one LF; EOF at the end.
int next_char(FILE* f) {
  int c = std::fgetc(f);
  if (c == END_OF_TEXT) return EOF;
  if (c == '\r') {
    int n = std::fgetc(f);
    if (n == '\n') return '\n';
    if (n != EOF) std::ungetc(n, f);
  }
  return c;
}

// Clears the area and draws the page from the current file position; returns
// true when the text ended on it. Characters beyond the right edge are read
// and dropped (clipped), but a screen line reads at most LINE_READ_MAX bytes
// of its line: past that the rest goes on the next screen line, so a page
// never reads without end.
bool draw_page(HelpView* v) {
  setviewport(v->left, v->top, v->right, v->bottom, 1);
  clearviewport();
  setcolor(getmaxcolor());
  int lines = (v->bottom - v->top) / LINE_HEIGHT - 1;
  int columns = (v->right - v->left + CHAR_WIDTH) / CHAR_WIDTH;  // a column shown at least in part
  char glyph[2] = {0, 0};
  for (int line = 0, column = 0; line < lines;) {
    int c = next_char(v->file);
    if (c == EOF) return true;
    if (c == '\n') {
      ++line;
      column = 0;
      continue;
    }
    if (column == LINE_READ_MAX) {
      if (++line == lines) {
        std::ungetc(c, v->file);  // the next page begins with it
        break;
      }
      column = 0;
    }
    glyph[0] = static_cast<char>(c);
    if (column < columns) outtextxy(CHAR_WIDTH * column, LINE_HEIGHT * line + 2, glyph);
    ++column;
  }
  return false;
}

// Acts on Page Up or Page Down; returns true when a page is to be drawn.
bool turn_page(HelpView* v, int key) {
  if (key == SCAN_PGUP) {
    if (v->page <= 1) return false;
    --v->page;
    std::fseek(v->file, v->pages[v->page - 1], SEEK_SET);
    v->at_end = false;
    return true;
  }
  if (key == SCAN_PGDN) {
    if (v->at_end || v->page == PAGE_COUNT) return false;
    if (v->pages[v->page] == 0) v->pages[v->page] = std::ftell(v->file);
    ++v->page;
    return true;
  }
  return false;
}

}  // namespace

void show_help(int which, int left, int top, int right, int bottom) {
  HelpView v;
  // Read as bytes: the line ends are handled by next_char, offsets stay exact.
  v.file = open_regular_file(HelpFiles[which ? 1 : 0]);
  if (!v.file) {
    int error = errno;
    log_refusal(HelpFiles[which ? 1 : 0], std::strerror(error));
    std::string text = std::string(message_text(MSG_CANNOT_OPEN)) + ": " + error_reason(error);
    prompt_message(text.c_str());
    return;
  }
  v.left = left;
  v.top = top;
  v.right = right;
  v.bottom = bottom;
  setviewport(left, top, right, bottom, 1);
  setcolor(getmaxcolor());
  outtextxy(20, 20, KeysLine);
  bool draw = false;
  for (;;) {
    if (draw && !v.at_end && draw_page(&v)) v.at_end = true;
    int key = wait_key();
    if (key == KEY_ESC) break;
    draw = turn_page(&v, key);
  }
  clearviewport();
  set_full_viewport();
  std::fclose(v.file);
}
