// SPDX-License-Identifier: GPL-3.0-or-later
// The speaker: a tone while the program waits, and the error tone.
#pragma once

void sound(unsigned frequency);
void nosound(void);
// The error tone: 1000 Hz for 200 ms (logged as "beep" in scripted runs).
void error_beep(void);
