// SPDX-License-Identifier: GPL-3.0-or-later
// Live tracking of the converter (or a replayed sample file) and recording.
#pragma once

// replay: chosen_path is replayed, else the converter is read. The
// rectangle is the upper work area in screen coordinates.
void cmd_track(bool replay, int left, int top, int right, int bottom);
