// SPDX-License-Identifier: GPL-3.0-or-later
// Plain signal files.
#pragma once

// Loads chosen_path as a plain signal file.
void cmd_external_signal(void);
