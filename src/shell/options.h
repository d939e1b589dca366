// SPDX-License-Identifier: GPL-3.0-or-later
// The four option toggles of "Optiuni".
#pragma once

void cmd_option_simulate(void);
void cmd_option_optimize(void);
void cmd_option_autosave(void);
void cmd_option_net_kind(void);
