// SPDX-License-Identifier: GPL-3.0-or-later
// The main screen's geometry: the two work areas, the prompt line and the
// status panel on the right.
#pragma once

// A rectangle of the screen in screen coordinates.
struct WorkArea {
  int left, top, right, bottom;
};

// The status panel's left frame line, as an offset from getmaxx().
constexpr int PANEL_DX = 150;
// The x of the panel's labels, section headings and "Parametri", offsets from getmaxx().
constexpr int PANEL_LABEL_DX = 145;
constexpr int PANEL_HEADING_DX = 125;
constexpr int PANEL_SUBHEADING_DX = 135;
// The steps cell is cleared from here (the whole row below "Pasi realizati").
constexpr int STEPS_CELL_DX = 148;

// The right edge of both work areas: three quarters of the screen's width.
int work_right(void);
// The upper work area: (12, 27)-(work_right(), maxy/2 - 4).
WorkArea upper_work_area(void);
// The lower work area: (12, maxy/2 + 4)-(work_right(), maxy - 27).
WorkArea lower_work_area(void);
// Draws a work area's frame, two pixels outside it, in the current colour and line.
void frame_work_area(const WorkArea& area);
// Sets the viewport (clipping on) to a work area.
void set_work_viewport(const WorkArea& area);
// Sets the viewport to the full screen, clipping on.
void set_full_viewport(void);

// The prompt line's frame: (5, maxy - 25)-(maxx - PANEL_DX, maxy - 5).
WorkArea prompt_frame(void);
// Fills the prompt line's inside, from x to its right end, with light grey.
void fill_prompt_bar(int x);
// The y of every text on the prompt line.
int prompt_text_y(void);

// Clears a panel value cell (rows y - 1..y + 9) from x = getmaxx() - dx to the panel's inner edge.
void clear_panel_cell(int dx, int y);

// The menu bar: six titles, each over its cell (x and width) and its
// pull-down's width.
constexpr int MENU_COUNT = 6;
constexpr const char* MENU_TITLES[MENU_COUNT] = {"Folosire", "Retea",     "Semnal",
                                                 "Optiuni",  "Indicatii", "Iesire"};
struct MenuGeometry {
  int cell_x, cell_width, pulldown_width;
};
extern const MenuGeometry MenuCells[MENU_COUNT];
