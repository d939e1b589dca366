// SPDX-License-Identifier: GPL-3.0-or-later
// The reports of a whole list from the command line:
// respiro --report LIST.lst [--patient NAME] --out DIR
#pragma once

// True when the arguments ask for the reports (--report among them).
bool report_requested(int argc, char** argv);
// Writes the report's PDF of every record of the list (or of the records
// whose name is NAME) in DIR, in list order. 0 when every one is written;
// 2 with one line on the error output saying why not.
int report_command(int argc, char** argv);
