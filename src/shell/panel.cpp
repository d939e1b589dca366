// The main screen and the status panel's cells.
#include "shell/panel.h"

#include <cstdio>

#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/text.h"
#include "shell/menu.h"
#include "shell/state.h"

namespace {

// Draws the main screen with its status column, then lets single cells be redrawn as the state
// behind them changes. Positions in the column are offsets back from the right edge, so it follows
// the screen width, while the rows are fixed. Full drawing and cell updates both read app_state,
// and they share the option texts and the memory reading.
struct PanelText { int y; const char* text; };

const PanelText Labels[] = {
  {75, "Intrari"}, {85, "Iesiri"}, {95, "Strat 1"}, {105, "Strat 2"}, {115, "Alfa"},
  {125, "Eta"}, {135, "Pasi realizati"}, {195, "Memorat"}, {205, "Filtrat"},
  {215, "Segmentat"}, {225, "Calculat"}, {275, "Optim"}, {285, "Simulare"},
  {295, "Salvare"}, {305, "Fourier"}, {355, "Initial"}, {365, "Momentan"},
};
const PanelText Headings[] = {{35, "RETEA"}, {175, "SEMNAL"}, {255, "OPTIUNI"}, {335, "MEMORIE DISP"}};

// The cell text of an option value.
const char* option_text(char value) {
  // Here 'c' always gives "Claritate", so callers showing the network kind must handle 'c'
  // themselves. An unknown value gives an empty text, which leaves the cell blank.
  switch (value) {
    case 'v': return "Viteza";
    case 'c': return "Claritate";
    case 'y': return "Da";
    case 'n': return "Nu";
    case 'f': return "Frecventa";
    case 't': return "Timp";
    default: return "";
  }
}

// The text of the free memory now.
void free_memory_text(char* out, size_t size) { std::snprintf(out, size, "%lu", farcoreleft()); }

}  // namespace

void draw_cell(int dx, int y, const char* text) {
  int maxx = getmaxx();
  setfillstyle(SOLID_FILL, getbkcolor());
  // Clears the old text first, as a shorter one would leave its tail visible. A cell at y 285
  // clears 284 to 294, and stopping at maxx - 7 spares the thick frame line at maxx - 5.
  bar(maxx - dx, y - 1, maxx - 7, y + 9);
  setcolor(WHITE);
  outtextxy(maxx - dx, y, text);
}

void draw_signal_cell(int y, char flag) { draw_cell(SIGNAL_VALUE_DX, y, flag == 'n' ? "Nu" : "Da"); }

void draw_signal_cells(void) {
  draw_signal_cell(ROW_STORED, app_state.signal_stored);
  draw_signal_cell(ROW_FILTERED, app_state.signal_filtered);
  draw_signal_cell(ROW_SEGMENTED, app_state.signal_segmented);
  draw_signal_cell(ROW_CALCULATED, app_state.indices_calculated);
}

void draw_option_cell(int y, char value) {
  // 'c' is "Combinat" in the network-kind cell and "Claritate" in the optimisation cell.
  draw_cell(OPTION_VALUE_DX, y, y == ROW_NET_KIND && value == 'c' ? "Combinat" : option_text(value));
}

void show_free_memory(void) {
  char text[16];
  free_memory_text(text, sizeof text);
  int maxx = getmaxx();
  setfillstyle(SOLID_FILL, getbkcolor());
  // This band is fixed around the "Momentan" label at 365, so moving ROW_MEMORY_NOW means moving
  // it too.
  bar(maxx - MEMORY_VALUE_DX, 364, maxx - 7, 374);
  setcolor(WHITE);
  outtextxy(maxx - MEMORY_VALUE_DX, ROW_MEMORY_NOW, text);
}

// Erases no earlier text, so it needs a blank screen.
void draw_main_screen(void) {
  int maxx = getmaxx(), maxy = getmaxy();
  setcolor(WHITE);
  setpalette(0, 1);
  setpalette(14, 15);

  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  setfillstyle(SOLID_FILL, BLUE);
  bar(0, 0, maxx, 15);
  settextjustify(CENTER_TEXT, TOP_TEXT);
  for (int m = 0; m < MENU_COUNT; ++m)
    outtextxy(MenuCells[m].cell_x + MenuCells[m].cell_width / 2, 4, MenuTable[m][0]);

  // Titles were centred on their cells; everything below is placed by its left edge.
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(LIGHTCYAN);
  rectangle(5, 20, maxx - 5, maxy - 5);
  rectangle(maxx - 150, 20, maxx - 5, maxy - 5);
  rectangle(5, maxy - 25, maxx - 150, maxy - 5);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  // With maxx 639 the right side falls at 481, short of the column's frame at 489.
  rectangle(10, 25, maxx * 3 / 4 + 2, maxy / 2 - 2);
  setfillstyle(SOLID_FILL, getmaxcolor() / 2);
  bar(7, maxy - 23, maxx - 152, maxy - 7);

  setcolor(LIGHTCYAN);
  for (const auto& l : Labels) outtextxy(maxx - 145, l.y, l.text);
  outtextxy(maxx - 135, 65, "Parametri");
  setcolor(LIGHTRED);
  for (const auto& h : Headings) outtextxy(maxx - 125, h.y, h.text);

  setcolor(WHITE);
  auto flag_text = [](char f) { return f == 'n' ? "Nu" : "Da"; };
  outtextxy(maxx - SIGNAL_VALUE_DX, ROW_STORED, flag_text(app_state.signal_stored));
  outtextxy(maxx - SIGNAL_VALUE_DX, ROW_FILTERED, flag_text(app_state.signal_filtered));
  outtextxy(maxx - SIGNAL_VALUE_DX, ROW_SEGMENTED, flag_text(app_state.signal_segmented));
  outtextxy(maxx - SIGNAL_VALUE_DX, ROW_CALCULATED, flag_text(app_state.indices_calculated));
  outtextxy(maxx - OPTION_VALUE_DX, ROW_OPTIMIZE, option_text(app_state.option_optimize));
  outtextxy(maxx - OPTION_VALUE_DX, ROW_SIMULATE, option_text(app_state.option_simulate_adc));
  outtextxy(maxx - OPTION_VALUE_DX, ROW_AUTOSAVE, option_text(app_state.option_autosave));
  outtextxy(maxx - OPTION_VALUE_DX, ROW_NET_KIND,
            app_state.option_net_kind == 'c' ? "Combinat" : option_text(app_state.option_net_kind));
  char memory[16];
  // One reading fills both cells, so they start equal; show_free_memory later changes only the
  // lower one.
  free_memory_text(memory, sizeof memory);
  outtextxy(maxx - MEMORY_VALUE_DX, ROW_MEMORY_INITIAL, memory);
  outtextxy(maxx - MEMORY_VALUE_DX, ROW_MEMORY_NOW, memory);

  // These settings stay in force for whatever is drawn next.
  setfillstyle(SOLID_FILL, getmaxcolor() / 2);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setcolor(WHITE);
}
