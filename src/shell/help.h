// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer.
#pragma once

// Pages "aplicati.hlp" (which 0) or "comenzi.hlp" (which 1) in the rectangle.
void show_help(int which, int left, int top, int right, int bottom);
