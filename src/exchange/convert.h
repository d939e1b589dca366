// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line converter of the lab's files:
//   respiro --import FILE [--channel N] [--start S] --out NAME.dat|NAME.sim
#pragma once

// True when the command line asks for the converter (it has --import).
bool import_requested(int argc, char** argv);
// Runs the converter: 0 when the output is written, 2 with a one-line
// reason on the error output otherwise.
int import_command(int argc, char** argv);
