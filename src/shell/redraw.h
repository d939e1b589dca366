// SPDX-License-Identifier: GPL-3.0-or-later
// The main screen drawn anew over whatever a command left on it.
#pragma once

// Clears the screen, draws the main screen and, with a network defined, its
// cells; the viewport is the whole screen.
void redraw_main_screen(void);
