// SPDX-License-Identifier: GPL-3.0-or-later
// The lab directory the program works in, and its first filling.
#pragma once
#include <string>

// Chooses the lab directory and makes it the current one: RESPIRO_LAB when
// set; else the current directory when it has nr.lab and is not the home;
// else $XDG_DATA_HOME/respiro/lab (~/.local/share/respiro/lab). A directory
// that does not exist yet is created with copies of the installed lab files
// (share/respiro/lab beside the program's bin/). Returns false with a reason.
bool lab_enter(std::string* reason);
// The directory chosen by the rules above, without entering it.
std::string lab_choose(void);
// The lab directory entered by lab_enter (absolute), or the current
// directory when none was entered.
std::string lab_directory(void);
