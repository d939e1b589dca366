// SPDX-License-Identifier: GPL-3.0-or-later
// The file chooser: a ring window of five names over the bottom of the
// status panel, walked with the arrows; directories are entered with Enter,
// a file is picked with Enter, Tab types a name or a new mask.
#include "ui/chooser.h"

#include <cctype>
#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "ui/memory.h"
#include "ui/prompt.h"
#include "ui/screen.h"
#include "ui/state.h"

namespace {

constexpr int ROWS = 5;
constexpr int WINDOW_DX = 153;  // window left edge, from getmaxx()
constexpr int WINDOW_DY = 80;   // window top edge, from getmaxy()
constexpr int BOX_LEFT = 10, BOX_TOP = 10, BOX_RIGHT = 142, BOX_BOTTOM = 70;
constexpr int NAME_X = 15, NAME_Y = 20;
constexpr int ROW_HEIGHT = 10;
constexpr int DIR_LABEL_X = 200;   // the current directory on the prompt line
constexpr int DIR_CLEAR_DX = 156;  // its clear area ends at getmaxx() - 156
constexpr int TYPED_NAME_X = 172;  // the echo (at x + 5) starts one cell after its label
constexpr int TYPED_NAME_MAX = 13;
constexpr int CHAR_WIDTH = 8;

const char CurrentDirLabel[] = "Director curent :";
const char TypedNameLabel[] = "Numele fisierului :";
const char ExistingFileQuestion[] = "Fisier existent !!! Doriti salvare cu acest nume ? (d/n)";

// One row of the window: a name and whether it is a directory.
struct Slot {
  std::string name;
  bool is_dir = false;
};

// Where the listing goes on: the directory search, then the file search.
struct Search {
  ffblk block;
  bool have = false;      // the block holds an entry not yet taken
  bool in_files = false;  // the directory search has ended
  bool ended = false;     // the file search has ended too
};

// The chooser's whole state while it runs.
struct Chooser {
  Slot slots[ROWS];
  int top = 0;          // the slot on the first row
  int row = 0;          // the highlighted row
  int last = ROWS - 1;  // the lowest row that may be highlighted
  int top_index = 0;    // the place in the listing of the top slot's entry
  Search search;
  std::string mask;
  std::string extension;  // the caller's mask's, ".ret": a typed name to save gets it
  void* row_image = nullptr;
};

Chooser chooser;

// True when the directory can be entered; the process stays where it was.
bool can_enter(const std::string& name) {
  std::string here;
  if (getcurdir(0, &here) != 0) return false;
  if (dos_chdir(name.c_str()) != 0) return false;
  // Back by the absolute path: ".." after a linked directory leads elsewhere.
  dos_chdir(("/" + here).c_str());
  return true;
}

// Starts the listing from its first entry.
void search_begin(Search* s) {
  s->in_files = false;
  s->ended = false;
  s->have = findfirst("*.*", &s->block, FA_DIREC) == 0;
}

// Takes the next entry of the listing; false at its end.
bool search_next(Search* s, Slot* out) {
  while (!s->in_files) {
    if (!s->have) {
      s->in_files = true;
      s->have = findfirst(chooser.mask.c_str(), &s->block, 0) == 0;
      break;
    }
    std::string name = s->block.ff_name;
    bool dir_attr = (s->block.ff_attrib & FA_DIREC) != 0;
    s->have = findnext(&s->block) == 0;
    if (name == ".") continue;
    if (name == ".." || (dir_attr && can_enter(name))) {
      out->name = name;
      out->is_dir = true;
      return true;
    }
  }
  if (s->ended || !s->have) {
    s->ended = true;
    return false;
  }
  out->name = s->block.ff_name;
  out->is_dir = false;
  s->have = findnext(&s->block) == 0;
  return true;
}

// Starts the listing again and passes over its first count entries.
void search_skip_from_start(Search* s, int count) {
  search_begin(s);
  Slot dropped;
  for (int i = 0; i < count && search_next(s, &dropped); ++i) {
  }
}

// Sets the viewport to the list panel.
void panel_viewport(void) {
  int maxx = getmaxx(), maxy = getmaxy();
  setviewport(maxx - WINDOW_DX, maxy - WINDOW_DY, maxx - 1, maxy, 1);
}

// Draws the current directory on the prompt line; one too long for its
// area shows its end, "..." in front, so each directory reads differently.
void draw_current_dir(void) {
  size_t fit = (getmaxx() - DIR_CLEAR_DX - DIR_LABEL_X + 1) / CHAR_WIDTH;
  const std::string& dir = app_state.current_dir;
  std::string shown = dir.size() <= fit ? dir : "..." + dir.substr(dir.size() - (fit - 3));
  prompt_draw(DIR_LABEL_X, shown.c_str());
}

// Clears the prompt line and shows the current directory on it.
void show_directory_line(void) {
  set_full_viewport();
  clear_prompt_line();
  prompt_draw(PROMPT_X, CurrentDirLabel);
  draw_current_dir();
  panel_viewport();
}

// Replaces the directory shown on the prompt line with current_dir.
void redraw_directory(void) {
  int maxy = getmaxy();
  set_full_viewport();
  setfillstyle(SOLID_FILL, getmaxcolor() / 2);
  bar(DIR_LABEL_X, maxy - 19, getmaxx() - DIR_CLEAR_DX, maxy - 9);
  draw_current_dir();
  panel_viewport();
}

// Draws the blue box and the five names (names clipped to the row).
void draw_rows(void) {
  setfillstyle(SOLID_FILL, getbkcolor());
  bar(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM);
  setcolor(getmaxcolor());
  int fit = (BOX_RIGHT - NAME_X + 1) / CHAR_WIDTH;
  for (int r = 0; r < ROWS; ++r) {
    const Slot& s = chooser.slots[(chooser.top + r) % ROWS];
    outtextxy(NAME_X, NAME_Y + ROW_HEIGHT * r, s.name.substr(0, fit).c_str());
  }
}

// Inverts the rectangle of the highlighted row (drawn and removed alike).
void invert_row(void) {
  int y = NAME_Y - 1 + ROW_HEIGHT * chooser.row;
  getimage(BOX_LEFT, y, BOX_RIGHT, y + ROW_HEIGHT, chooser.row_image);
  putimage(BOX_LEFT, y, chooser.row_image, NOT_PUT);
}

// Fills the window from the start of the listing of the current directory.
void fill_list(void) {
  for (Slot& s : chooser.slots) s = Slot();
  chooser.top = 0;
  chooser.row = 0;
  chooser.top_index = 0;
  search_begin(&chooser.search);
  int found = 0;
  while (found < ROWS && search_next(&chooser.search, &chooser.slots[found])) ++found;
  chooser.last = (found == 0 || found >= ROWS) ? ROWS - 1 : found - 1;
  draw_rows();
}

// Down: the highlight moves down, or the next entry scrolls in at the bottom.
void move_down(void) {
  if (chooser.row < chooser.last) {
    ++chooser.row;
    return;
  }
  Slot next;
  if (!search_next(&chooser.search, &next)) return;
  chooser.slots[chooser.top] = next;
  chooser.top = (chooser.top + 1) % ROWS;
  ++chooser.top_index;
  draw_rows();
}

// Up: the highlight moves up, or the entry before the top scrolls in.
void move_up(void) {
  if (chooser.row > 0) {
    --chooser.row;
    return;
  }
  if (chooser.top_index == 0) return;
  --chooser.top_index;
  search_skip_from_start(&chooser.search, chooser.top_index);
  Slot before;
  search_next(&chooser.search, &before);
  chooser.top = (chooser.top + ROWS - 1) % ROWS;
  chooser.slots[chooser.top] = before;
  // The entry that dropped off the bottom is the next one again.
  Slot passed;
  for (int i = 1; i < ROWS && search_next(&chooser.search, &passed); ++i) {
  }
  draw_rows();
}

// Enters the directory of the highlighted row and lists it.
void enter_directory(const std::string& name) {
  if (dos_chdir(name.c_str()) == 0) {
    build_current_dir();
    redraw_directory();
  }
  fill_list();
}

// Ends with a name of the current directory: the chosen path and name.
void choose_name(const std::string& name) {
  app_state.chooser_name = name;
  app_state.chosen_path = app_state.current_dir + "/" + name;
}

// Asks whether to save under a listed name; true for 'd'.
bool confirm_existing(void) {
  set_full_viewport();
  clear_prompt_line();
  prompt_draw(10, ExistingFileQuestion);
  bool yes = std::tolower(getch()) == 'd';
  if (!yes) show_directory_line();
  panel_viewport();
  return yes;
}

// The extension of a mask such as "*.ret" (".ret"); "" when the mask has none
// or a pattern in it.
std::string mask_extension(const std::string& mask) {
  size_t dot = mask.find_last_of('.');
  if (dot == std::string::npos || dot + 1 == mask.size()) return "";
  std::string ext = mask.substr(dot);
  return ext.find_first_of("*?") == std::string::npos ? ext : "";
}

// True when the name in the current directory is a file on disk (a
// directory is not: nothing can be saved over it).
bool file_on_disk(const std::string& path) {
  std::error_code error;
  auto status = std::filesystem::status(path, error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// Tab: a typed mask lists again (CHOSEN_MASK), a typed name ends the chooser
// (CHOSEN_TYPED), Esc cancels it (CHOSEN_CANCELLED, the last name kept). To
// save, a name without an extension gets the caller's, and a name of a file
// already there asks as a listed one does (not confirmed: the list goes on,
// CHOSEN_MASK).
ChooserResult typed_name(int mode, unsigned char* existing) {
  set_full_viewport();
  clear_prompt_line();
  prompt_draw(PROMPT_X, TypedNameLabel);
  bool typed_in = read_file_name(&app_state.chooser_name, TYPED_NAME_MAX, TYPED_NAME_X);
  panel_viewport();
  if (!typed_in) return CHOSEN_CANCELLED;
  const std::string& typed = app_state.chooser_name;
  if (typed.find_first_of("*?") != std::string::npos) {
    chooser.mask = typed;
    fill_list();
    return CHOSEN_MASK;
  }
  if (mode == CHOOSE_SAVE && !typed.empty() && typed.find('.') == std::string::npos)
    app_state.chooser_name += chooser.extension;
  std::string path = app_state.current_dir + "/" + app_state.chooser_name;
  if (mode == CHOOSE_SAVE && file_on_disk(path)) {
    if (!confirm_existing()) return CHOSEN_MASK;
    *existing = 1;
  }
  app_state.chosen_path = path;
  return CHOSEN_TYPED;
}

// What a mouse event in the chooser stands for: a click on a filled row
// highlights it (a double click then acts as Enter), the wheel scrolls as
// the arrows; 0 for anything else.
int mouse_key(const MouseEvent& e) {
  if (e.kind == MouseEvent::WHEEL) return e.wheel > 0 ? SCAN_UP : SCAN_DOWN;
  if (e.kind != MouseEvent::CLICK) return 0;
  int x = e.x - (getmaxx() - WINDOW_DX), y = e.y - (getmaxy() - WINDOW_DY) - (NAME_Y - 1);
  if (x < BOX_LEFT || x > BOX_RIGHT || y < 0 || y >= ROWS * ROW_HEIGHT) return 0;
  int row = y / ROW_HEIGHT;
  if (row > chooser.last) return 0;
  chooser.row = row;
  return e.clicks == 2 ? KEY_ENTER : 0;
}

// Runs the key loop until the chooser ends; returns how it ended.
ChooserResult run_list(int mode, unsigned char* existing) {
  for (;;) {
    invert_row();
    MouseEvent mouse;
    int key = wait_key(&mouse);
    invert_row();
    if (key == KEY_MOUSE) key = mouse_key(mouse);
    const Slot& s = chooser.slots[(chooser.top + chooser.row) % ROWS];
    switch (key) {
      case SCAN_DOWN: move_down(); break;
      case SCAN_UP: move_up(); break;
      case KEY_ENTER:
        if (s.is_dir) {
          enter_directory(Slot(s).name);
        } else if (mode == CHOOSE_OPEN || confirm_existing()) {
          if (mode == CHOOSE_SAVE) *existing = 1;
          choose_name(s.name);
          return CHOSEN_PICKED;
        }
        break;
      case KEY_TAB: {
        ChooserResult typed = typed_name(mode, existing);
        if (typed != CHOSEN_MASK) return typed;
        break;
      }
      case KEY_ESC: return CHOSEN_CANCELLED;
      default: break;
    }
  }
}

}  // namespace

ChooserResult choose_file(const char* mask, int mode, unsigned char* existing) {
  int maxx = getmaxx(), maxy = getmaxy();
  int left = maxx - WINDOW_DX, top = maxy - WINDOW_DY;
  chooser = Chooser();
  chooser.mask = mask;
  chooser.extension = mask_extension(mask);
  show_directory_line();
  set_full_viewport();
  void* under = alloc_or_exit(imagesize(left, top, maxx - 1, maxy));
  chooser.row_image = alloc_or_exit(imagesize(0, 0, BOX_RIGHT - BOX_LEFT, ROW_HEIGHT));
  getimage(left, top, maxx - 1, maxy, under);
  setfillstyle(SOLID_FILL, getmaxcolor() / 2);
  bar(left, top, maxx - 1, maxy);
  panel_viewport();
  std::string started_in;
  bool known_start = getcurdir(0, &started_in) == 0;
  fill_list();
  ChooserResult result = run_list(mode, existing);
  // Esc leaves the directory where it was: the lab's files stay at hand.
  if (result == CHOSEN_CANCELLED && known_start && dos_chdir(("/" + started_in).c_str()) == 0)
    build_current_dir();
  set_full_viewport();
  putimage(left, top, under, COPY_PUT);
  free_block(chooser.row_image);
  free_block(under);
  chooser.row_image = nullptr;
  clear_prompt_line();
  return result;
}
