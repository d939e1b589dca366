// SPDX-License-Identifier: GPL-3.0-or-later
// A window asked to close as a window manager asks: WM_DELETE_WINDOW
// (kept apart from the tests: Xlib's names clash with theirs).
#pragma once
#include <string>

// Sends the request to a window (its decimal id) on an X display; true when sent.
bool send_close(const std::string& display, const std::string& window);
