// SPDX-License-Identifier: GPL-3.0-or-later
// The main screen and the status panel's cells.
#include "ui/panel.h"

#include <cstdio>
#include <cstring>

#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/text.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/state.h"

namespace {

struct PanelText {
  int y;
  const char* text;
};

const PanelText Labels[] = {
    {ROW_INPUTS, "Intrari"},
    {ROW_OUTPUTS, "Iesiri"},
    {ROW_HIDDEN1, "Strat 1"},
    {ROW_HIDDEN2, "Strat 2"},
    {ROW_ALPHA, "Alfa"},
    {ROW_ETA, "Eta"},
    {ROW_STEPS_LABEL, "Pasi realizati"},
    {ROW_STORED, "Memorat"},
    {ROW_FILTERED, "Filtrat"},
    {ROW_SEGMENTED, "Segmentat"},
    {ROW_CALCULATED, "Calculat"},
    {ROW_OPTIMIZE, "Optim"},
    {ROW_SIMULATE, "Simulare"},
    {ROW_AUTOSAVE, "Salvare"},
    {ROW_NET_KIND, "Fourier"},
    {ROW_MEMORY_INITIAL, "Initial"},
    {ROW_MEMORY_NOW, "Momentan"},
};
constexpr int MEMORY_HEADING_Y = 335;
const PanelText Headings[] = {{35, "RETEA"}, {175, "SEMNAL"}, {255, "OPTIUNI"}, {MEMORY_HEADING_Y, "MEMORIE DISP"}};

// Where the memory section stands on EGA: the heading 10 below "Fourier",
// the rows 9 apart, the last clear of the frame at maxy - 5.
constexpr int EGA_MEMORY_HEADING_Y = 315, EGA_MEMORY_ROW_LIFT = 31;

// The cell text of an option value (optimisation or network kind).
const char* option_text(char value) {
  switch (value) {
    case 'v': return "Viteza";
    case 'c': return "Claritate";
    case 'f': return "Frecventa";
    case 't': return "Timp";
    default: return "";
  }
}

// The text of the free memory now.
void free_memory_text(char* out, size_t size) { std::snprintf(out, size, "%lu", farcoreleft()); }

}  // namespace

void draw_cell(int dx, int y, const char* text) {
  clear_panel_cell(dx, y);
  setcolor(WHITE);
  outtextxy(getmaxx() - dx, y, text);
}

void draw_steps_cell(long steps) {
  char text[32];
  std::snprintf(text, sizeof text, "%6ld", steps);
  clear_panel_cell(STEPS_CELL_DX, ROW_STEPS);
  setcolor(WHITE);
  outtextxy(getmaxx() - STEPS_VALUE_DX, ROW_STEPS, text);
}

// "Da" or "Nu".
const char* yes_no_text(bool yes) { return yes ? "Da" : "Nu"; }

void draw_signal_cell(int y, bool flag) { draw_cell(SIGNAL_VALUE_DX, y, yes_no_text(flag)); }

void draw_signal_cells(void) {
  draw_signal_cell(ROW_STORED, app_state.signal_stored);
  draw_signal_cell(ROW_FILTERED, app_state.signal_filtered);
  draw_signal_cell(ROW_SEGMENTED, app_state.signal_segmented);
  draw_signal_cell(ROW_CALCULATED, app_state.indices_calculated);
  draw_patient_cells();
}

namespace {

constexpr int PATIENT_LINE_CHARS = 17;  // from the labels' x to the panel's right edge

// Draws the patient's two lines in white (on a cleared panel).
void draw_patient_lines(void) {
  int x = getmaxx() - PANEL_LABEL_DX;
  setcolor(WHITE);
  outtextxy(x, ROW_PATIENT_NAME, app_state.patient_name.substr(0, PATIENT_LINE_CHARS).c_str());
  outtextxy(x, ROW_PATIENT_FIRST_NAME, app_state.patient_first_name.substr(0, PATIENT_LINE_CHARS).c_str());
}

}  // namespace

void draw_patient_cells(void) {
  int maxx = getmaxx();
  setfillstyle(SOLID_FILL, getbkcolor());
  bar(maxx - PANEL_LABEL_DX, ROW_PATIENT_NAME - 1, maxx - 7, ROW_PATIENT_FIRST_NAME + 9);
  draw_patient_lines();
}

void draw_option_cell(int y, char value) {
  // 'c' is "Combinat" in the network-kind cell and "Claritate" in the optimisation cell.
  clear_panel_cell(OPTION_VALUE_DX, y);
  setcolor(WHITE);
  outtextxy(getmaxx() - option_value_dx(y), y,
            y == ROW_NET_KIND && value == 'c' ? "Combinat" : option_text(value));
}

void draw_yes_no_cell(int y, bool yes) {
  clear_panel_cell(OPTION_VALUE_DX, y);
  setcolor(WHITE);
  outtextxy(getmaxx() - option_value_dx(y), y, yes_no_text(yes));
}

int option_value_dx(int y) {
  // "Simulare" would touch a value at OPTION_VALUE_DX: the two Da/Nu options
  // stand in the column of the signal cells.
  return y == ROW_SIMULATE || y == ROW_AUTOSAVE ? SIGNAL_VALUE_DX : OPTION_VALUE_DX;
}

int memory_section_y(int vga_y) {
  if (getmaxy() >= ROW_MEMORY_NOW + 9 + 5) return vga_y;
  return vga_y == MEMORY_HEADING_Y ? EGA_MEMORY_HEADING_Y : vga_y - EGA_MEMORY_ROW_LIFT;
}

void show_free_memory(void) {
  char text[16];
  free_memory_text(text, sizeof text);
  draw_cell(MEMORY_VALUE_DX, memory_section_y(ROW_MEMORY_NOW), text);
}

namespace {
void (*main_screen_painter)(void) = nullptr;
bool CloseNoticeShown = false;  // shown and not yet taken by the menu bar
}  // namespace

void set_main_screen_painter(void (*paint)(void)) { main_screen_painter = paint; }

void repaint_main_screen(void) {
  if (main_screen_painter) {
    main_screen_painter();
  } else {
    cleardevice();
    draw_main_screen();
    set_full_viewport();
  }
  if (CloseNoticeShown) show_close_notice();
}

namespace {

// The menu bar: the blue strip and the six titles in the current colour.
void draw_menu_bar(void) {
  setfillstyle(SOLID_FILL, BLUE);
  bar(0, 0, getmaxx(), 15);
  settextjustify(CENTER_TEXT, TOP_TEXT);
  for (int m = 0; m < MENU_COUNT; ++m)
    outtextxy(MenuCells[m].cell_x + MenuCells[m].cell_width / 2, 4, MENU_TITLES[m]);
  settextjustify(LEFT_TEXT, TOP_TEXT);
}

// Draws the notice pixel by pixel in screen coordinates: the only drawing
// state it touches is the viewport, which it puts back (and the current
// position with it).
void draw_close_notice(void) {
  constexpr int CELL = 8, PAD = 4;
  const char* text = message_text(MSG_CLOSE_PENDING);
  viewporttype v;
  getviewsettings(&v);
  int cx = getx(), cy = gety();
  int maxx = getmaxx(), left = maxx - PAD - CELL * static_cast<int>(std::strlen(text));
  setviewport(0, 0, maxx, getmaxy(), 1);
  for (int y = 0; y <= 15; ++y)
    for (int x = left - PAD; x <= maxx; ++x) putpixel(x, y, RED);
  for (int i = 0; text[i]; ++i)
    for (int row = 0; row < CELL; ++row)
      for (int col = 0; col < CELL; ++col)
        if (FontGlyphs[static_cast<unsigned char>(text[i])][row] & (0x80 >> col))
          putpixel(left + CELL * i + col, 4 + row, WHITE);
  setviewport(v.left, v.top, v.right, v.bottom, v.clip);
  moveto(cx, cy);
}

}  // namespace

void show_close_notice(void) {
  CloseNoticeShown = true;
  draw_close_notice();
}

void hide_close_notice(void) {
  if (!CloseNoticeShown) return;
  CloseNoticeShown = false;
  int colour = getcolor();
  setcolor(WHITE);
  draw_menu_bar();
  setcolor(colour);
}

void draw_main_screen(void) {
  int maxx = getmaxx(), maxy = getmaxy();
  setcolor(WHITE);
  setpalette(0, 1);
  setpalette(14, 15);

  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  draw_menu_bar();

  setcolor(LIGHTCYAN);
  rectangle(5, 20, maxx - 5, maxy - 5);
  rectangle(maxx - PANEL_DX, 20, maxx - 5, maxy - 5);
  WorkArea p = prompt_frame();
  rectangle(p.left, p.top, p.right, p.bottom);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  frame_work_area(upper_work_area());
  fill_prompt_bar(7);

  setcolor(LIGHTCYAN);
  for (const auto& l : Labels)
    outtextxy(maxx - PANEL_LABEL_DX, l.y >= ROW_MEMORY_INITIAL ? memory_section_y(l.y) : l.y, l.text);
  outtextxy(maxx - PANEL_SUBHEADING_DX, 65, "Parametri");
  setcolor(LIGHTRED);
  for (const auto& h : Headings)
    outtextxy(maxx - PANEL_HEADING_DX, h.y == MEMORY_HEADING_Y ? memory_section_y(h.y) : h.y, h.text);

  setcolor(WHITE);
  outtextxy(maxx - SIGNAL_VALUE_DX, ROW_STORED, yes_no_text(app_state.signal_stored));
  outtextxy(maxx - SIGNAL_VALUE_DX, ROW_FILTERED, yes_no_text(app_state.signal_filtered));
  outtextxy(maxx - SIGNAL_VALUE_DX, ROW_SEGMENTED, yes_no_text(app_state.signal_segmented));
  outtextxy(maxx - SIGNAL_VALUE_DX, ROW_CALCULATED, yes_no_text(app_state.indices_calculated));
  draw_patient_lines();
  outtextxy(maxx - OPTION_VALUE_DX, ROW_OPTIMIZE, option_text(app_state.option_optimize));
  outtextxy(maxx - option_value_dx(ROW_SIMULATE), ROW_SIMULATE, yes_no_text(app_state.option_simulate_adc));
  outtextxy(maxx - option_value_dx(ROW_AUTOSAVE), ROW_AUTOSAVE, yes_no_text(app_state.option_autosave));
  outtextxy(maxx - OPTION_VALUE_DX, ROW_NET_KIND,
            app_state.option_net_kind == 'c' ? "Combinat" : option_text(app_state.option_net_kind));
  char memory[16];
  free_memory_text(memory, sizeof memory);
  outtextxy(maxx - MEMORY_VALUE_DX, memory_section_y(ROW_MEMORY_INITIAL), memory);
  outtextxy(maxx - MEMORY_VALUE_DX, memory_section_y(ROW_MEMORY_NOW), memory);

  setfillstyle(SOLID_FILL, getmaxcolor() / 2);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setcolor(WHITE);
}
