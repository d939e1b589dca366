// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis workbench.
#pragma once

constexpr int WORKBENCH_ENTRIES = 7;  // "Lupa" .. "Stop", "Semnal original"
constexpr int WORKBENCH_RESTORE = 6;  // "Semnal original": the recording back in work

// "Analiza": plots the signal, frames the lower work area and runs the menu.
void cmd_analysis(void);
// The menu in the bottom-right corner, until Esc or "Stop".
void workbench_menu(void);
// Runs entry 0..4 or 6 with its region and returns 's'; 27 for "Stop" and any other number.
char workbench_action(int entry);
