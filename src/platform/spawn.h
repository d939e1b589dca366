// SPDX-License-Identifier: GPL-3.0-or-later
// Outside programs, run without a shell and waited for.
#pragma once
#include <string>
#include <vector>

// Runs program (looked up along PATH) with the argument list args, whose
// first entry fills the program-name slot, standard input from /dev/null,
// and waits for it to end. Returns its exit status (128 + the signal when a
// signal ended it), or -1 when it could not be started, with the system's
// text for the error in *reason.
int spawn_wait(const std::string& program, const std::vector<std::string>& args, std::string* reason);
