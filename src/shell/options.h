// SPDX-License-Identifier: GPL-3.0-or-later
// The four option toggles of "Optiuni".
#pragma once

void cmd_option_simulate(void);
void cmd_option_optimize(void);
void cmd_option_autosave(void);
void cmd_option_net_kind(void);
// "Lungime": a recording's length in seconds, from the analysed window's
// 81.92 s (the default, as specified) up to 10 minutes.
void cmd_option_recording_length(void);
