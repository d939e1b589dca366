// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis workbench.
#pragma once

constexpr int WORKBENCH_ENTRIES = 6;  // "Lupa" .. "Stop"

// "Analiza": plots the signal, frames the lower work area and runs the menu.
void cmd_analysis(void);
// The six-entry menu in the bottom-right corner, until Esc or "Stop".
void workbench_menu(void);
// Runs entry 0..4 with its region and returns 's'; 27 for "Stop" and any other number.
char workbench_action(int entry);
