// SPDX-License-Identifier: GPL-3.0-or-later
// The main screen: menu bar, frames, prompt line and the status panel cells.
#pragma once

// The rows of the status panel.
enum PanelRows {
  ROW_INPUTS = 75,
  ROW_OUTPUTS = 85,
  ROW_HIDDEN1 = 95,
  ROW_HIDDEN2 = 105,
  ROW_ALPHA = 115,
  ROW_ETA = 125,
  ROW_STEPS_LABEL = 135,
  ROW_STEPS = 145,
  ROW_STORED = 195,
  ROW_FILTERED = 205,
  ROW_SEGMENTED = 215,
  ROW_CALCULATED = 225,
  ROW_PATIENT_NAME = 235,  // the free lines under "Calculat": whose signal is in memory
  ROW_PATIENT_FIRST_NAME = 245,
  ROW_OPTIMIZE = 275,
  ROW_SIMULATE = 285,
  ROW_AUTOSAVE = 295,
  ROW_NET_KIND = 305,
  ROW_MEMORY_INITIAL = 355,
  ROW_MEMORY_NOW = 365
};
// The x of the values, as offsets from getmaxx().
enum PanelColumns {
  NETWORK_VALUE_DX = 50,
  STEPS_VALUE_DX = 80,
  SIGNAL_VALUE_DX = 60,
  OPTION_VALUE_DX = 80,
  MEMORY_VALUE_DX = 70
};

// The y of the "MEMORIE DISP" section's heading or rows, named for VGA: on
// EGA's 350 lines the section moves up under "OPTIUNI" so that it fits.
int memory_section_y(int vga_y);

// The close request noticed during a command: "Inchidere ceruta: la
// revenirea in meniu", white on red at the right end of the menu bar, drawn
// whatever the command's viewport and colours (they are left as they were)
// and again whenever the main screen is drawn anew, until
// hide_close_notice draws the bar again (the menu bar takes the request).
void show_close_notice(void);
void hide_close_notice(void);

// Draws the whole main screen on a cleared screen (network cells left empty).
void draw_main_screen(void);
// How the program's top draws the main screen anew (with the network's cells):
// it registers that at start-up, and a command that must show the main screen
// again asks for it through repaint_main_screen. Until one is registered the
// screen is cleared and drawn without the network's cells.
void set_main_screen_painter(void (*paint)(void));
void repaint_main_screen(void);
// Clears a value cell from x = getmaxx() - dx and draws the text in white.
void draw_cell(int dx, int y, const char* text);
// Clears the steps cell and shows the steps done ("%6ld").
void draw_steps_cell(long steps);
// Redraws a signal cell: "Da" or "Nu".
void draw_signal_cell(int y, bool flag);
// Redraws the four signal cells from the signal flags, and the patient
// whose signal is in memory on the two free lines below them.
void draw_signal_cells(void);
// Redraws the patient lines: the family name and the first name of the
// patient whose signal is in memory, each cut to the panel's width.
void draw_patient_cells(void);
// Redraws an option cell with the text of the option's value.
void draw_option_cell(int y, char value);
// Redraws a yes-or-no option cell ("Simulare", "Salvare"): "Da" or "Nu".
void draw_yes_no_cell(int y, bool yes);
// Where an option row's value stands, as an offset from getmaxx().
int option_value_dx(int y);
// Shows the current free memory in the "Momentan" cell.
void show_free_memory(void);
