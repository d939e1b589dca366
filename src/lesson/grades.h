// SPDX-License-Identifier: GPL-3.0-or-later
// `respiro --grades DIR`: the teacher's table of every lesson result file.
#pragma once
#include <string>
#include <vector>

// True when the command line asks for the table (it has --grades).
bool grades_requested(int argc, char** argv);
// Prints the table of DIR's result files: 0, or 2 with a one-line reason.
int grades_command(int argc, char** argv);
// The table of the result files' texts (each a whole file), as printed.
std::string grades_table(const std::vector<std::string>& files);
