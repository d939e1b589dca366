// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: start-up, the menu bar, exit.
#pragma once

// Runs the whole program; returns its exit status.
int respiro_main(int argc, char** argv);
