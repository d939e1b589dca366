// SPDX-License-Identifier: GPL-3.0-or-later
// Live tracking of the converter (or a replayed sample file) and recording.
#pragma once

// source 'y' replays chosen_path; any other value reads the converter. The
// rectangle is the upper work area in screen coordinates.
void cmd_track(char source, int left, int top, int right, int bottom);
